#pragma once

#include "Record.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

class Subject;

// A credential a holder is recognised by (table "card"): a printed barcode,
// a contactless card or a UHF tag. Readers look cards up by their key,
// the reader kind and the code as read.
class Card : public Record
{
public:
    Card();
    ~Card() override;
    Card(const Card &other) = default;
    Card &operator=(const Card &other) = default;

    // --- columns
    int subjectId() const;
    int vendorId() const;
    QString code() const;
    QString type() const;
    QString pin() const;
    QDateTime validFrom() const;
    QDateTime validUntil() const;
    QString key() const;

    // An empty code or type takes the column out of the row, so an update
    // leaves the stored value alone.
    void setCode(const QString &code);
    void setType(const QString &type);
    // 0 stores NULL.
    void setSubjectId(int id);
    void setVendorId(int id);
    // A null date-time is no bound.
    void setValidFrom(const QDateTime &from);
    void setValidUntil(const QDateTime &until);

    // --- holder and issuer from the subject model
    Subject *subject() const;
    Subject *vendor() const;
    QString subjectName() const;
    QString vendorName() const;

    // Valid now: both bounds inclusive to the millisecond.
    bool isValid() const;
    // Fills the card from the one row with this code and type.
    bool loadByCode(const QString &code, const QString &type);

    // While the card is in a reader's field; not a column.
    bool present = false;
};

// Whether a card received from the central server changes the stored card
// of the same id.
bool isChanged(Card received, Card stored);

// Readers hand cards through signals, queued ones included.
Q_DECLARE_METATYPE(Card *)
