// The reader base: codes become cards of the card model, cards enter and
// leave the field with retention, holders are announced for valid cards.
#include "Card.h"
#include "CardModel.h"
#include "CardReader.h"
#include "FixedClock.h"
#include "LogCapture.h"
#include "Port.h"
#include "ReaderFixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Drives the reader with a fixed clock and compares the whole list of events each time, so a
// signal too many or in the wrong order fails as well as a missing one.
class TestCardReader : public QObject
{
    Q_OBJECT

    const QDateTime start{QDate(2026, 1, 15), QTime(10, 0)};

private slots:
    // A code that the database doesn't know still yields a card, which is put into the model but
    // is not valid.
    void unknownCodeBecomesAnInactiveCard()
    {
        READER_FIXTURE(db);
        FixedClock clock(start);
        CardReader reader;
        reader.setObjectName("ulaz");
        ReaderEvents seen(&reader);
        LogCapture log;
        reader.checkCode("04A22B1A");

        Card *card = ReaderFixture::card("04A22B1A", "barcode");
        QVERIFY(card);
        // The cards these tests add to the database have positive ids; one made by a reading gets
        // a negative id.
        QVERIFY(card->id() < 0);
        QCOMPARE(CardModel::instance()->findCard("04A22B1A", "barcode"), card);
        // The name is made of the clock's time and the reader's object name.
        QCOMPARE(card->name(), QString("2026-01-15 10:00:00 ulaz"));
        QCOMPARE(card->type(), QString("barcode"));
        // Nobody issued it: it grants nothing until access control gives it a period.
        QVERIFY(!card->isValid());
        QVERIFY(card->present);
        // The code is announced first, then the new count, then the card. No holder event follows.
        QCOMPARE(seen.take(), QStringList({"code:04A22B1A", "range:1", "in:04A22B1A"}));
        QVERIFY(log.contains(QtInfoMsg, "Detektovana nova kartica"));
        QVERIFY(log.contains("Kartica nije aktivna: "));

        // A later reading finds the same card and keeps its validity.
        clock.advance(5000);
        reader.checkCode("04A22B1A");
        QCOMPARE(ReaderFixture::card("04A22B1A", "barcode"), card);
        QVERIFY(!card->isValid());
        QCOMPARE(card->name(), QString("2026-01-15 10:00:05 ulaz"));
        // Five seconds are longer than the default retention of 2000 ms, so the card first leaves
        // and then enters anew.
        QCOMPARE(seen.take(), QStringList({"out:04A22B1A", "range:0", "code:04A22B1A", "range:1", "in:04A22B1A"}));
    }

    // Reading a card without a holder rewrites its name but must leave its id and period as the
    // database has them.
    void cardWithoutHolderKeepsItsValidity()
    {
        READER_FIXTURE(db);
        FixedClock clock(start);
        const QDateTime until = start.addDays(-3);
        // Holder 0 means no holder, and the null date leaves the start of the period open. The end
        // lies three days back, so the card is expired.
        QVERIFY(db.addCard(7, "mifare", "A1", 0, QDateTime(), until, "Rezervna"));
        CardReader reader;
        reader.setObjectName("r");
        reader.setType("mifare");
        reader.checkCode("A1");
        Card *card = ReaderFixture::card("A1", "mifare");
        QVERIFY(card);
        QCOMPARE(card->id(), 7);
        QCOMPARE(card->validUntil(), until);
        QVERIFY(card->validFrom().isNull());
        QVERIFY(!card->isValid());
        // Its name tells where and when it was last read.
        QCOMPARE(card->name(), QString("2026-01-15 10:00:00 r"));
    }

    void holderEntersAndLeaves()
    {
        READER_FIXTURE(db);
        FixedClock clock(start);
        QVERIFY(db.addHolder(3, "Marko"));
        QVERIFY(db.addCard(1, "barcode", "111", 3, start.addDays(-1), start.addDays(1), "Markova"));
        CardReader reader;
        ReaderEvents seen(&reader);
        // Records the count at the moment cardOut is emitted. The card that is leaving is still
        // counted then, so 1 is expected.
        QList<int> countAtOut;
        connect(&reader, &CardReader::cardOut, this, [&] { countAtOut << reader.inRange(); });
        reader.checkCode("111");
        QCOMPARE(seen.take(), QStringList({"code:111", "range:1", "in:111", "holderIn:Marko"}));
        // With a holder the name stays as stored; only cards without one are renamed on reading.
        QCOMPARE(ReaderFixture::card("111", "barcode")->name(), QString("Markova"));
        QVERIFY(reader.retentionTimer()->isActive());
        // The retention of 2000 ms plus 100 ms, so that the time is surely up when the timer
        // fires.
        QCOMPARE(reader.retentionTimer()->interval(), 2100);

        clock.advance(2000);
        // Called by hand, because moving the fixed clock does not make the timer fire. Exactly
        // 2000 ms are already enough for the card to leave.
        reader.checkRetention();
        QCOMPARE(seen.take(), QStringList({"out:111", "range:0", "holderOut:Marko"}));
        QCOMPARE(countAtOut, QList<int>{1});
        QVERIFY(!ReaderFixture::card("111", "barcode")->present);
    }

    void repeatedReadingKeepsTheCardInTheField()
    {
        READER_FIXTURE(db);
        FixedClock clock(start);
        CardReader reader;
        ReaderEvents seen(&reader);
        LogCapture log;
        reader.checkCode("5");
        clock.advance(1000);
        reader.checkCode("5");
        // The second reading announces just the code: the card is still in the field, so neither
        // the count nor the entry is repeated.
        QCOMPARE(seen.take(), QStringList({"code:5", "range:1", "in:5", "code:5"}));
        QCOMPARE(log.count("Ponovljeno citanje kartice dok je jos u polju"), 1);
        // Leaves 2100 ms after the second reading, not the first.
        QCOMPARE(reader.retentionTimer()->interval(), 2100);
        // In all 2999 ms since the first reading but 1999 since the second, which is the one that
        // counts.
        clock.advance(1999);
        reader.checkRetention();
        QVERIFY(seen.take().isEmpty());
        // One millisecond of retention is left, plus the 100 ms added to each interval.
        QCOMPARE(reader.retentionTimer()->interval(), 101);
        clock.advance(1);
        reader.checkRetention();
        QCOMPARE(seen.take(), QStringList({"out:5", "range:0"}));
        QVERIFY(reader.cardsInRange().isEmpty());
    }

    void readingAfterRetentionLeavesFirst()
    {
        READER_FIXTURE(db);
        FixedClock clock(start);
        CardReader reader;
        ReaderEvents seen(&reader);
        reader.checkCode("5");
        clock.advance(2500);
        // The timer has not fired yet; the next reading notices the departure.
        reader.checkCode("5");
        // The departure must come before the new code; otherwise the second reading would pass for
        // a repeated one and no new entry would be announced.
        QCOMPARE(seen.take(), QStringList({"code:5", "range:1", "in:5", "out:5", "range:0", "code:5", "range:1", "in:5"}));
    }

    void retentionOfZeroOrLessLeavesAtOnce_data()
    {
        QTest::addColumn<int>("retention");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -5;
    }

    void retentionOfZeroOrLessLeavesAtOnce()
    {
        QFETCH(int, retention);
        READER_FIXTURE(db);
        FixedClock clock(start);
        CardReader reader;
        reader.setRetention(retention);
        ReaderEvents seen(&reader);
        reader.checkCode("9");
        // The card leaves within checkCode itself: the clock is not moved and checkRetention is
        // not called here.
        QCOMPARE(seen.take(), QStringList({"code:9", "range:1", "in:9", "out:9", "range:0"}));
        QCOMPARE(reader.inRange(), 0);
    }

    void severalCardsLeaveInOneCheck()
    {
        READER_FIXTURE(db);
        FixedClock clock(start);
        CardReader reader;
        ReaderEvents seen(&reader);
        reader.checkCode("1");
        clock.advance(100);
        reader.checkCode("2");
        clock.advance(100);
        reader.checkCode("3");
        seen.take();
        // The timer follows the earliest reading.
        QCOMPARE(reader.retentionTimer()->interval(), 1900);
        // Now 2150 ms have passed since the first reading, 2050 since the second and 1950 since
        // the third, so two cards are due.
        clock.advance(1950);
        reader.checkRetention();
        // The count is announced after each departure, not once for the whole check.
        QCOMPARE(seen.take(), QStringList({"out:1", "range:2", "out:2", "range:1"}));
        // The third card has 50 ms left, plus 100.
        QCOMPARE(reader.retentionTimer()->interval(), 150);
    }

    void expiredCardOfAHolderIsNotAnnounced()
    {
        READER_FIXTURE(db);
        FixedClock clock(start);
        QVERIFY(db.addHolder(3, "Marko"));
        // One card ended a minute ago and the other begins in a minute, so both edges of the
        // period are covered. Their holder exists, so only the period can keep him from being
        // announced.
        QVERIFY(db.addCard(1, "barcode", "111", 3, QDateTime(), start.addSecs(-60)));
        QVERIFY(db.addCard(2, "barcode", "222", 3, start.addSecs(60), QDateTime()));
        CardReader reader;
        ReaderEvents seen(&reader);
        LogCapture log;
        reader.checkCode("111");
        reader.checkCode("222");
        QCOMPARE(log.count("Kartica nije aktivna: "), 2);
        clock.advance(3000);
        reader.checkRetention();
        // Both cards still enter and leave as usual, but no holder event appears on either side.
        QCOMPARE(seen.take(), QStringList({"code:111", "range:1", "in:111", "code:222", "range:2", "in:222", "out:111",
                                           "range:1", "out:222", "range:0"}));
    }

    void cardOfAMissingHolderIsNotAnnounced()
    {
        READER_FIXTURE(db);
        FixedClock clock(start);
        QVERIFY(db.addHolder(3, "Marko"));
        // Must come before the card is added: with foreign keys enforced, SQLite would refuse a
        // card whose holder 99 does not exist.
        QVERIFY(db.exec("PRAGMA foreign_keys = OFF"));
        QVERIFY(db.addCard(1, "barcode", "111", 99));
        CardReader reader;
        ReaderEvents seen(&reader);
        reader.checkCode("111");
        QCOMPARE(seen.take(), QStringList({"code:111", "range:1", "in:111"}));
        // The card itself is valid, so it is the missing holder that keeps the holder event away.
        QVERIFY(ReaderFixture::card("111", "barcode")->isValid());
    }

    // A card is found by type and code together: the same code read as "mifare" and as "uhf" gives
    // two cards, both in the field.
    void typeSelectsTheCards()
    {
        READER_FIXTURE(db);
        FixedClock clock(start);
        QVERIFY(db.addHolder(3, "Marko"));
        QVERIFY(db.addCard(1, "mifare", "111", 3));
        CardReader reader;
        reader.setType("mifare");
        reader.checkCode("111");
        reader.setType("uhf");
        reader.checkCode("111");
        QCOMPARE(ReaderFixture::card("111", "mifare")->id(), 1);
        QVERIFY(ReaderFixture::card("111", "uhf")->id() < 0);
        QCOMPARE(reader.inRange(), 2);
    }

    // The reader holds the cards it has seen: one the model lets go of still
    // leaves the field properly, and goes with the reader.
    void readerKeepsItsCardsAlive()
    {
        READER_FIXTURE(db);
        FixedClock clock(start);
        QVERIFY(db.addCard(1, "barcode", "111", 0));
        // Held by pointer so that the test can destroy the reader before its end.
        auto reader = std::make_unique<CardReader>();
        ReaderEvents seen(reader.get());
        reader->checkCode("111");
        Card *card = ReaderFixture::card("111", "barcode");
        QVERIFY(card);
        QVERIFY(card->hasObserver(reader.get()));
        // The model gives up the card here; what keeps it alive from now on is the reader's
        // observation.
        CardModel::instance()->remove(card);
        QVERIFY(!ReaderFixture::card("111", "barcode"));
        clock.advance(2000);
        reader->checkRetention();
        QCOMPARE(seen.take(), QStringList({"code:111", "range:1", "in:111", "out:111", "range:0"}));
        // Leaving the field does not end the observation, so the pointer may still be used here.
        QCOMPARE(card->observerCount(), 1);
        // With the reader its hold on the card ends too, so the card must not be touched after
        // this.
        reader.reset();
    }

    void settersSignalOnlyChanges()
    {
        CardReader reader;
        QSignalSpy type(&reader, &CardReader::typeChanged);
        QSignalSpy retention(&reader, &CardReader::retentionChanged);
        // These two are the default values, so setting them changes nothing and may not signal.
        reader.setType("barcode");
        reader.setRetention(2000);
        QCOMPARE(type.count() + retention.count(), 0);
        reader.setType("uhf");
        reader.setRetention(500);
        QCOMPARE(type.takeFirst().at(0).toString(), QString("uhf"));
        QCOMPARE(retention.takeFirst().at(0).toInt(), 500);
        // The count can also be read by name through the property system.
        QCOMPARE(reader.property("inRange").toInt(), 0);
    }

    void portFeedsCodesUpToTheZeroByte()
    {
        READER_FIXTURE(db);
        CardReader reader;
        // The reader is reached as a port here, so bytes read by that port become codes.
        auto *port = qobject_cast<Port *>(reader.as("Port"));
        QVERIFY(port);
        ReaderEvents seen(&reader);
        LogCapture log;
        // The length is given explicitly, because the text would otherwise end at its zero byte
        // and the rest would never reach the reader.
        port->read(QByteArray("ABC\0XYZ", 7));
        QCOMPARE(seen.take(), QStringList({"code:ABC", "range:1", "in:ABC"}));
        // An empty code names no card.
        port->read(QByteArray("\0ABC", 4));
        // The zero byte comes first, so the code is empty: no event at all, just the warning.
        QVERIFY(seen.take().isEmpty());
        QVERIFY(log.contains(QtWarningMsg, "Prazan kod kartice"));
        QVERIFY(!ReaderFixture::card("", "barcode"));
    }

    void successAndFailureAreAnnounced()
    {
        CardReader reader;
        QSignalSpy success(&reader, &CardReader::success);
        QSignalSpy failure(&reader, &CardReader::failure);
        // Each slot must emit its own signal once; no card or database is needed for it.
        reader.onSuccess();
        reader.onFailure();
        QCOMPARE(success.count(), 1);
        QCOMPARE(failure.count(), 1);
    }
};

QTEST_MAIN(TestCardReader)
#include "tst_cardreader.moc"
