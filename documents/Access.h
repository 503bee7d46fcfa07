#pragma once

#include "Record.h"

#include <QDateTime>

// One access event (table "access"): a card presented at a checkpoint, the
// decision, the areas left and entered, the presence document it belongs
// to and, once uploaded, the central server's id. Integer setters store
// NULL for 0 and text setters NULL for an empty text.
class Access : public Record
{
public:
    Access();
    ~Access() override;

    // A row that holds no access time at all is first read again by its id.
    QDateTime accessTime();
    void setAccessTime(const QDateTime &at);
    // 0 stores the whole seconds from the access time until now.
    void setDuration(int seconds);

    int enterAreaId() const;
    int leaveAreaId() const;
    int checkpointId() const;
    int subjectId() const;
    int choiceId() const;
    void setEnterAreaId(int id);
    void setLeaveAreaId(int id);
    void setCheckpointId(int id);
    void setSubjectId(int id);
    void setChoiceId(int id);
    void setCardId(int id);
    void setDocumentId(int id);
    void setRemoteId(int id);
    void setClockSource(int source);
    void setAccessId(int id);
    void setCardType(const QString &type);
    void setCardCode(const QString &code);

    // Stored as 1 or 0, never NULL. A row without a decision is neither
    // granted nor denied.
    void setGranted(bool granted);
    bool isGranted() const;
    bool isDenied() const;

    // The subject's name from the subject model, "(NEPOZNAT SUBJEKAT)" when
    // it is not cached.
    QString subjectName() const;
    // The entered area as its code, a blank and its name; empty when the
    // area is not cached.
    QString name() const override;

    // The decision text for the logs; not a column.
    QString message() const { return m_message; }
    void setMessage(const QString &message) { m_message = message; }

private:
    void setIdColumn(const QString &column, int id);
    int intColumn(const QString &column) const;

    QString m_message;
};
