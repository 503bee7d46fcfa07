#pragma once

#include "MasterFixture.h"
#include "Splits.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>

class Card;

// A fresh SQLite database for the card model, with holders and cards that
// the readers look up. Cards are read by the model on first use, so rows go
// in before the first reading.
class ReaderFixture
{
public:
    ReaderFixture();

    bool isValid() const { return m_master.isValid(); }
    bool exec(const QString &sql) { return m_master.exec(sql); }
    QString error() const { return m_master.error(); }
    // A holder (subject) row.
    bool addHolder(int id, const QString &name);
    // A card row; a null bound is stored as NULL.
    bool addCard(int id, const QString &type, const QString &code, int holder, const QDateTime &from = QDateTime(),
                 const QDateTime &until = QDateTime(), const QString &name = QString());
    static Card *card(const QString &code, const QString &type);

private:
    MasterFixture m_master;
};

// Every way a reader test re-feeds one byte stream: the port tests' splits
// (whole, cut in two at every place, one byte at a time) and chunks of
// random sizes from a fixed seed.
QList<Split> feedings(const QByteArray &input, int randomRuns = 8, quint32 seed = 7);

#define READER_FIXTURE(var)                                                   \
    ReaderFixture var;                                                        \
    QVERIFY2(var.isValid(), qPrintable(var.error()))

class CardReader;
class QSignalSpy;

// Bytes written as hex in a table.
inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The first argument of every emission, as text (codes detected).
QStringList texts(const QSignalSpy &spy);

// What a reader reports, in order: "code:X", "in:X", "out:X" (card codes),
// "holderIn:N", "holderOut:N" (holder names), "range:N".
class ReaderEvents
{
public:
    explicit ReaderEvents(CardReader *reader);
    QStringList events;
    // The events since the last take, emptying the list.
    QStringList take();
};
