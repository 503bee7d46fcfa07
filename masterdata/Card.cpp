/*
 * Reads and writes the columns of a card row through typed accessors, so a card has no fields for
 * them beside the record's own values. Ids of 0 and null date-times are turned into typed NULL
 * values on the way in and come back as 0 or an invalid date-time. Holder and issuer are looked up
 * in the subject model at every call. loadByCode fills a card from the database, and isChanged
 * compares two cards.
 */
#include "Card.h"

#include "Baza.h"
#include "SqlQuery.h"
#include "Subject.h"
#include "SubjectModel.h"
#include "TimeSource.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

Card::Card()
{
    m_tableName = QStringLiteral("card");
}

Card::~Card() = default;

int Card::subjectId() const { return value(QStringLiteral("subject_id")).toInt(); }
int Card::vendorId() const { return value(QStringLiteral("vendor_id")).toInt(); }
QString Card::code() const { return value(QStringLiteral("code")).toString(); }
QString Card::type() const { return value(QStringLiteral("type")).toString(); }
QString Card::pin() const { return value(QStringLiteral("pin")).toString(); }
QDateTime Card::validFrom() const { return value(QStringLiteral("valid_from")).toDateTime(); }
QDateTime Card::validUntil() const { return value(QStringLiteral("valid_until")).toDateTime(); }
// Type A and code 12 give "A:12"; CardModel indexes and finds its cards by this exact form.
QString Card::key() const { return type() + QLatin1Char(':') + code(); }

static void setTextOrRemove(Card *card, const QString &column, const QString &text)
{
    if (text.isEmpty())
        card->removeValue(column);
    else
        card->setValue(column, text);
}

void Card::setCode(const QString &code) { setTextOrRemove(this, QStringLiteral("code"), code); }
void Card::setType(const QString &type) { setTextOrRemove(this, QStringLiteral("type"), type); }

void Card::setSubjectId(int id)
{
    setValue(QStringLiteral("subject_id"), id ? QVariant(id) : QVariant(QVariant::Int));
}

void Card::setVendorId(int id)
{
    setValue(QStringLiteral("vendor_id"), id ? QVariant(id) : QVariant(QVariant::Int));
}

void Card::setValidFrom(const QDateTime &from)
{
    setValue(QStringLiteral("valid_from"), from.isNull() ? QVariant(QVariant::DateTime) : QVariant(from));
}

void Card::setValidUntil(const QDateTime &until)
{
    setValue(QStringLiteral("valid_until"), until.isNull() ? QVariant(QVariant::DateTime) : QVariant(until));
}

static Subject *subjectById(int id)
{
    if (!id)
        return nullptr;
    // Null also for an id the subject model does not hold; the name methods then give "?".
    return static_cast<Subject *>(SubjectModel::instance()->rowsById.value(id));
}

Subject *Card::subject() const { return subjectById(subjectId()); }
Subject *Card::vendor() const { return subjectById(vendorId()); }

QString Card::subjectName() const
{
    const Subject *s = subject();
    return s ? s->name() : QStringLiteral("?");
}

QString Card::vendorName() const
{
    const Subject *s = vendor();
    return s ? s->name() : QStringLiteral("?");
}

// A missing bound does not limit. With both bounds at 1000 ms the card is valid at 1000 only; at
// 999 and 1001 it is not.
bool Card::isValid() const
{
    const qint64 now = TimeSource::currentMSecsSinceEpoch();
    const QDateTime from = validFrom();
    if (from.isValid() && from.toMSecsSinceEpoch() > now)
        return false;
    const QDateTime until = validUntil();
    if (!until.isValid())
        return true;
    return now <= until.toMSecsSinceEpoch();
}

bool Card::loadByCode(const QString &code, const QString &type)
{
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    const QString statement = QStringLiteral("SELECT * FROM ") + m_tableName + QStringLiteral(" WHERE code = ? AND type = ?");
    if (!query.prepare(statement)) {
        qCritical() << m_tableName << code << statement << query.lastError().text();
        return false;
    }
    // The values are bound in the order of the question marks: code, then type.
    query.addBindValue(code);
    query.addBindValue(type);
    if (!execQuery(query)) {
        qCritical() << m_tableName << code << query.lastQuery() << query.lastError().text();
        return false;
    }
    // SQLite reports no row count for a SELECT, so the rows are counted here.
    int count = 0;
    QSqlRecord row;
    while (query.next()) {
        // The first row is copied, because next() moves the query on past it.
        if (count == 0)
            row = query.record();
        ++count;
    }
    // No row and several rows both fail, and the card keeps its old values.
    if (count != 1) {
        qCritical() << m_tableName << "Pronadjeno kartica " << count << code;
        return false;
    }
    fromSqlRecord(row);
    return true;
}

bool isChanged(Card received, Card stored)
{
    // Cards with different ids are not two states of one card, so nothing counts as changed. A
    // different version settles it; with equal versions the fields decide.
    if (received.id() != stored.id())
        return false;
    if (received.version() != stored.version())
        return true;
    if (received.name() != stored.name() || received.code() != stored.code() || received.type() != stored.type()
        || received.validFrom() != stored.validFrom() || received.validUntil() != stored.validUntil()
        || received.pin() != stored.pin())
        return true;
    return received.subjectId() != stored.subjectId();
}
