/*
 * Supplies the reader tests with stored cards, chopped input and a readable record of signals.
 * Rows are inserted directly through the shared database connection, while cards are looked up
 * through the shared CardModel, as objects rather than rows. A failed insert logs the database
 * error and returns false, so the calling test can stop there.
 */
#include "ReaderFixture.h"

#include "Baza.h"
#include "Card.h"
#include "CardModel.h"
#include "CardReader.h"
#include "Subject.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>

ReaderFixture::ReaderFixture()
    : m_master(DbFixture::Sqlite)
{
}

bool ReaderFixture::addHolder(int id, const QString &name)
{
    QSqlQuery query(Baza::instance()->database());
    query.prepare(QStringLiteral("INSERT INTO subject (id, name) VALUES (?, ?)"));
    query.addBindValue(id);
    query.addBindValue(name);
    if (query.exec())
        return true;
    qWarning() << "holder not stored:" << query.lastError().text();
    return false;
}

bool ReaderFixture::addCard(int id, const QString &type, const QString &code, int holder, const QDateTime &from,
                            const QDateTime &until, const QString &name)
{
    QSqlQuery query(Baza::instance()->database());
    query.prepare(QStringLiteral(
        "INSERT INTO card (id, type, code, subject_id, valid_from, valid_until, name) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(id);
    query.addBindValue(type);
    query.addBindValue(code);
    // Holder 0 stands for a card without a holder and is stored as NULL.
    query.addBindValue(holder ? QVariant(holder) : QVariant(QVariant::Int));
    query.addBindValue(from.isNull() ? QVariant(QVariant::DateTime) : QVariant(from));
    query.addBindValue(until.isNull() ? QVariant(QVariant::DateTime) : QVariant(until));
    // An empty name also becomes NULL, not an empty text.
    query.addBindValue(name.isEmpty() ? QVariant(QVariant::String) : QVariant(name));
    if (query.exec())
        return true;
    qWarning() << "card not stored:" << query.lastError().text();
    return false;
}

Card *ReaderFixture::card(const QString &code, const QString &type)
{
    return CardModel::instance()->findCard(code, type);
}

// Adds random cuts to the fixed ones. The same seed gives the same chunks, so a failing run can be
// repeated by its name.
QList<Split> feedings(const QByteArray &input, int randomRuns, quint32 seed)
{
    QList<Split> result = splits(input);
    QRandomGenerator random(seed);
    // Input of a single byte or none cannot be cut further, so it gets no random runs.
    for (int run = 0; run < randomRuns && input.size() > 1; ++run) {
        Split split{QStringLiteral("random chunks %1").arg(run), {}};
        for (int at = 0; at < input.size();) {
            // Sizes run from 1 to 7 but never past the end: with 3 bytes left, from 1 to 3. At
            // least one byte is taken, so the loop ends.
            const int size = 1 + int(random.bounded(quint32(qMin(input.size() - at, 7))));
            split.chunks.append(input.mid(at, size));
            at += size;
        }
        result.append(split);
    }
    return result;
}

// The handlers write to this object but are tied to the reader's lifetime, so this object must
// stay in place for as long as the reader can emit.
ReaderEvents::ReaderEvents(CardReader *reader)
{
    QObject::connect(reader, &CardReader::codeDetected, reader, [this](QString code) { events << "code:" + code; });
    QObject::connect(reader, &CardReader::cardIn, reader, [this](Card *c) { events << "in:" + c->code(); });
    QObject::connect(reader, &CardReader::cardOut, reader, [this](Card *c) { events << "out:" + c->code(); });
    QObject::connect(reader, &CardReader::subjectIn, reader, [this](Subject *s) { events << "holderIn:" + s->name(); });
    QObject::connect(reader, &CardReader::subjectOut, reader, [this](Subject *s) { events << "holderOut:" + s->name(); });
    QObject::connect(reader, &CardReader::inRangeChanged, reader,
                     [this](int n) { events << QStringLiteral("range:%1").arg(n); });
}

QStringList ReaderEvents::take()
{
    QStringList taken;
    // Swapping with an empty list hands over the events and clears the record in one step.
    taken.swap(events);
    return taken;
}

// Each recorded signal must have at least one argument.
QStringList texts(const QSignalSpy &spy)
{
    QStringList all;
    for (const auto &args : spy)
        all << args.at(0).toString();
    return all;
}
