#pragma once

#include "Record.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>

class ShiftUserModel;
class User;

// A row of table "shift": the period in which a till sells under a set of
// users. One process-wide Shift is the current shift (instance()).
//
// Several tills may share one database: each till marks the shifts it
// opens with its name (column `till`, setting "shift/till", by default the
// machine's host name) and continues and ends only its own. A shift that
// names no till (written by an installation script, or by an older
// version) is taken by the first till that continues it, which writes its
// name into the row; any other till then opens a shift of its own.
class Shift : public QObject, public Record
{
    Q_OBJECT
    Q_INTERFACES(Record)

public:
    explicit Shift(QObject *parent = nullptr);
    ~Shift() override;

    // The current shift, loaded on first request; never null.
    static Shift *instance();
    // Forgets the current shift's row: the next request reads the table.
    static void forgetCurrent();

    // --- state of the row
    bool isOpen() const;
    QDateTime end() const;
    User *activeUser() const;
    int activeUserId() const;
    void setActiveUserId(int userId);
    bool confirmLogin() const;
    void setConfirmLogin(bool confirm);
    bool exitRequested() const { return m_exitRequest; }

    // --- users of the shift; null before a row was first loaded
    ShiftUserModel *shiftUsers() const { return m_users; }
    void userJoin(int userId);

    // Loads this till's newest shift row (with its users).
    void loadLast();

    // The open documents of this installation that hold lines (sales not
    // finished, sales whose fiscalization is under way); -1 when the
    // question fails.
    static int openDocumentCount();
    // The condition (on table document's columns, with "?" placeholders
    // whose values are appended to binds) that picks this till's
    // documents: those of its shifts, and those of shifts that name no
    // till (or of no shift) while no other till has a shift of its own.
    static QString ownDocuments(QVariantList *binds);

    // --- record overrides
    Record *fromSqlRecord(const QSqlRecord &row) override;
    QJsonObject toJson() const override;

    // --- the till this program runs as
    static QString till();
    static void setTill(const QString &till);

    // The user logged in takes the shift over, or opens one when none is
    // open; false, with the reason in lastError, when it was not stored.
    bool takeOver(int userId);

signals:
    void exitRequest();

public slots:
    void setExitRequest(bool request);
    void userLeave(int userId);
    void markForSync();
    // False, with the reason in lastError, when the table refused.
    bool endShift();
    bool startShift();

private:
    // Logs the reason and keeps it in lastError; answers false.
    bool failed(const QString &reason);
    // Whether the table has the till column (older databases lack it).
    static bool hasTillColumn();
    // Writes this till's name into an open shift row that names none;
    // false when another till took it first (or the update failed).
    bool claim(int shiftId);
    static QString userNameOf(int userId);

    bool m_exitRequest = false;
    // A child of the shift: it stays on the thread of the shift that owns
    // it (the synchronisation builds shifts on its pool thread).
    ShiftUserModel *m_users = nullptr;
};
