// The centre's decision on both engines: subjects and cards, requirements
// (repeat, conditions, capacity) and the rules that excuse them, schedules,
// the clock test, presence documents and refused pictures.
#include "Access.h"
#include "AccessCenter.h"
#include "AccessFixture.h"
#include "AccessModel.h"
#include "Document.h"
#include "FixedClock.h"
#include "LogCapture.h"
#include "PresenceModel.h"
#include "TempWorkDir.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QtTest>

namespace {

// Monday.
const QDateTime monday(QDate(2026, 1, 12), QTime(10, 0));

// Text that does not parse gives an empty object and no error, so a typo in a request literal
// shows up as the "nothing known" outcome and not as a parse failure.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// Builds the request a reader would cause: the card nested under "card", the area beside it at the
// top level. A holder of 0 stands for a card that belongs to nobody, as in the NOHOLDER case.
QJsonObject card(int id, const char *code, int holder)
{
    return QJsonObject{{"card", QJsonObject{{"id", id}, {"code", code}, {"type", "mifare"}, {"subject_id", holder}}},
                       {"enter_area_id", 120}};
}

} // namespace

// The slots share no members: each builds its own fixture and fixed clock, so no events, rules or
// time carry over from one to the next. A slot with a _data partner runs once for each row the
// partner adds.
class TestDecision : public QObject
{
    Q_OBJECT

private slots:
    // A schedule is seven day flags, Monday first, then a start and an end time. With "1111100
    // 08:00 16:00", Monday the 12th meets flag 1 and Saturday the 17th meets the sixth flag, 0, so
    // Saturday is refused at whatever hour.
    void schedules_data()
    {
        QTest::addColumn<QString>("schedule");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("allowed");
        const QDate mon(2026, 1, 12), sat(2026, 1, 17), sun(2026, 1, 18);
        const QString work = QStringLiteral("1111100 08:00 16:00");
        // The start belongs to the period and the end does not: 08:00:00.000 and 15:59:59.999
        // pass, 07:59:59.999 and 16:00:00.000 are refused. The milliseconds pin both edges, so a
        // comparison that rounds to minutes would fail here.
        QTest::newRow("workday at start") << work << QDateTime(mon, QTime(8, 0)) << true;
        QTest::newRow("workday before start") << work << QDateTime(mon, QTime(7, 59, 59, 999)) << false;
        QTest::newRow("workday just before end") << work << QDateTime(mon, QTime(15, 59, 59, 999)) << true;
        QTest::newRow("workday at end") << work << QDateTime(mon, QTime(16, 0)) << false;
        QTest::newRow("saturday") << work << QDateTime(sat, QTime(10, 0)) << false;
        QTest::newRow("sunday bit") << "0000001 00:00 24:00" << QDateTime(sun, QTime(23, 59)) << true;
        // A period is not carried over midnight. With 22:00 to 06:00, 23:00 is past the end and
        // 05:00 is before the start, so both are refused even with every day flag set. A night
        // shift needs two rules, one up to 24:00 and one from 00:00.
        QTest::newRow("across midnight, evening") << "1111111 22:00 06:00" << QDateTime(mon, QTime(23, 0)) << false;
        QTest::newRow("across midnight, morning") << "1111111 22:00 06:00" << QDateTime(mon, QTime(5, 0)) << false;
        // QTime has no 24:00, its last hour being 23, so this end needs handling of its own. Read
        // as an invalid or zero time it would refuse the whole day.
        QTest::newRow("until midnight") << "1111111 08:00 24:00" << QDateTime(mon, QTime(23, 59, 59)) << true;
        // A name that holds no day flags and times sets no limit, so even Saturday at 03:00
        // passes.
        QTest::newRow("plain word") << "uvijek" << QDateTime(sat, QTime(3, 0)) << true;
        // The pattern is found behind other words. The weekend row is the one that proves it: if
        // the name were taken for a plain word, Saturday would be allowed.
        QTest::newRow("inside a longer name") << "Smjena A 1111100 08:00 16:00" << QDateTime(mon, QTime(9, 0)) << true;
        QTest::newRow("inside a longer name, weekend") << "Smjena A 1111100 08:00 16:00" << QDateTime(sat, QTime(9, 0))
                                                      << false;
    }

    void schedules()
    {
        QFETCH(QString, schedule);
        QFETCH(QDateTime, now);
        QFETCH(bool, allowed);
        AccessFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        // periodCheck is given only the schedule, so the moment it judges has to come from this
        // clock.
        FixedClock clock(now);
        QCOMPARE(db.center()->periodCheck(schedule), allowed);
    }

    // One fresh site per engine; each case starts without events.
    void decisionTable_data() { DbFixture::addEngineRows(); }
    void decisionTable()
    {
        ACCESS_FIXTURE(db);
        FixedClock clock(monday);
        QVERIFY(db.rule(120, 100));                                   // Ana: Parking, always
        // The rule names group 110, not a person. Boris (101) gets into Parking through it in the
        // table below, and the Saturday check at the end depends on its hours.
        QVERIFY(db.rule(120, 110, "1111100 08:00 16:00"));           // Zaposleni: Parking, workdays
        QVERIFY(db.rule(121, 111));                                   // Svi (group of a group): Hala
        // Two rules for the same place and subject. The first has no day set and an empty period,
        // so it can never match; Dejan is admitted only if the search goes on to the second rule
        // instead of stopping at the first refusal.
        QVERIFY(db.rule(130, 103, "0000000 00:00 00:00"));           // Dejan at Ulaz: never ...
        QVERIFY(db.rule(130, 103, "1111111 00:00 24:00"));           // ... but a later rule allows
        AccessCenter *center = db.center();

        // The message is compared in full, so trailing spaces count: a granted one carries the id
        // in brackets and ends with a space, to which an excuse may be appended.
        struct Case {
            const char *name;
            QJsonObject request;
            bool granted;
            QString message;
        };
        // The clock stands at 10:00:00, so the time cases read as distances from it: 09:59:49 is
        // 11 s old and refused, 10:00:05 is 5 s ahead and accepted, 11:00:00 is refused as future.
        // Requests without access_time skip these refusals. In the last case Boris asks for area
        // 120, which his group may enter, but choice 900 puts another area in its place and he is
        // refused.
        const QList<Case> cases{
            {"nothing known", QJsonObject{}, false, "Nepoznat subjekat, pristup nije dozvoljen. Kartica: "},
            {"card with holder", card(1, "A100", 100), true, "Ana (100) Dozvoljen pristup "},
            {"card without holder", card(2, "NOHOLDER", 0), false,
             "Nepoznat subjekat, pristup nije dozvoljen. Kartica: NOHOLDER"},
            {"expired card", card(3, "OLD100", 100), false, "Ana kartica nije važeća, pristup nije dozvoljen. Kartica: OLD100"},
            {"card not valid yet", card(4, "NEW100", 100), false,
             "Ana kartica nije važeća, pristup nije dozvoljen. Kartica: NEW100"},
            {"inactive subject", json(R"({"subject_id": 102, "enter_area_id": 120})"), false,
             "Ceca nije aktivan, pristup nije dozvoljen //TODO provjeriti na serveru ako moze"},
            {"status active, rule of the group", json(R"({"subject_id": 101, "enter_area_id": 120})"), true,
             "Boris (101) Dozvoljen pristup "},
            {"group of a group admits nobody", json(R"({"subject_id": 101, "enter_area_id": 121})"), false,
             "Boris Zabranjen pristup"},
            {"no rule for the place", json(R"({"subject_id": 100, "enter_area_id": 121})"), false, "Ana Zabranjen pristup"},
            {"later rule in schedule", json(R"({"subject_id": 103, "checkpoint_id": 130, "enter_area_id": 121})"), true,
             "Dejan (103) Dozvoljen pristup "},
            {"checkpoint not enabled", json(R"({"subject_id": 100, "checkpoint": {"id": 130, "enter_area_id": 120}})"),
             false, "Ana Zabranjen pristup"},
            {"11 s old", json(R"({"subject_id": 100, "enter_area_id": 120, "access_time": "2026-01-12T09:59:49.000"})"),
             false, "Ana Moguca razlika u satu ili stariji dogadjaj, pristup nije dozvoljen"},
            {"30 days old", json(R"({"subject_id": 100, "enter_area_id": 120, "access_time": "2025-12-13T10:00:00.000"})"),
             false, "Ana Moguca razlika u satu ili stariji dogadjaj, pristup nije dozvoljen"},
            {"5 s ahead", json(R"({"subject_id": 100, "enter_area_id": 120, "access_time": "2026-01-12T10:00:05.000"})"),
             true, "Ana (100) Dozvoljen pristup "},
            {"an hour ahead", json(R"({"subject_id": 100, "enter_area_id": 120, "access_time": "2026-01-12T11:00:00.000"})"),
             false, "Ana Vrijeme pristupa je u buducnosti, pristup nije dozvoljen"},
            {"time that is no time", json(R"({"subject_id": 100, "enter_area_id": 120, "access_time": "juce"})"), false,
             "Ana Neispravno vrijeme pristupa, pristup nije dozvoljen"},
            {"choice names the area", json(R"({"subject_id": 101, "enter_area_id": 120, "choice_id": 900})"), false,
             "Boris Zabranjen pristup"},
        };
        for (const Case &c : cases) {
            // Ana is granted entry to area 120 in more than one case. Without clearing, the later
            // ones would find her already inside and be refused as a repeat.
            QVERIFY(db.clearEvents());
            Access *access = center->accessRequest(c.request);
            QVERIFY2(access, c.name);
            QVERIFY2(access->isGranted() == c.granted, qPrintable(QString("%1: %2").arg(c.name, access->message())));
            QCOMPARE(access->message(), c.message);
            // Every request is stored, with its decision.
            QVERIFY2(access->id() > 0, c.name);
            // Reads the decision back from the table, so a result that is right only in the
            // returned object does not pass. Each string of the result is one row.
            QCOMPARE(db.cli(QStringLiteral("SELECT granted FROM access WHERE id = %1").arg(access->id())),
                     QStringList{c.granted ? "1" : "0"});
        }

        // The choice moved the event to the option's area.
        Access *chosen = center->accessRequest(json(R"({"subject_id": 100, "enter_area_id": 121, "choice_id": 901})"));
        // Ana has no rule for area 121, as the table showed, so a grant here means the rules were
        // checked against area 120, taken from choice 901, and not against the area in the
        // request.
        QVERIFY(chosen->isGranted());
        QCOMPARE(chosen->enterAreaId(), 120);
        QCOMPARE(chosen->choiceId(), 901);

        // Workdays only: Saturday refuses what Monday allowed.
        QVERIFY(db.clearEvents());
        // The same request from Boris passed on Monday at the same hour, so only the day flag can
        // make the difference.
        clock.set(QDateTime(QDate(2026, 1, 17), QTime(10, 0)));
        QVERIFY(!center->accessRequest(json(R"({"subject_id": 101, "enter_area_id": 120})"))->isGranted());
    }

    void requirementsAndExcuses_data() { DbFixture::addEngineRows(); }
    void requirementsAndExcuses()
    {
        ACCESS_FIXTURE(db);
        FixedClock clock(monday);
        QVERIFY(db.rule(120, 100));
        // Limits area 120 to one place. The limit is there from the first entry on, so Ana's own
        // requests are checked against it too.
        QVERIFY(db.graph("capacity", 120, 120, "mjesta", 1));
        AccessCenter *center = db.center();
        const QJsonObject ana = json(R"({"subject_id": 100, "enter_area_id": 120})");

        // Repeat: Ana is inside Parking and enters it again.
        QVERIFY(center->accessRequest(ana)->isGranted());
        // The second request comes at 10:00:01. This one second is also the duration expected on
        // the first event further down.
        clock.advance(1000);
        Access *again = center->accessRequest(ana);
        QVERIFY(!again->isGranted());
        // The unmet requirements are bits: 1 for a repeat, 4 for capacity, and 2 for a place that
        // is not enabled. The value is 1 and not 5 although the only place is taken, because Ana
        // is the one who holds it.
        QCOMPARE(again->value("requirements").toInt(), 1);
        QCOMPARE(again->message(), QStringLiteral("Ana Zabranjen pristup"));
        // The last argument is the set of bits the rule excuses, here the repeat. The rule is
        // added while the centre is running and must count for the very next request.
        QVERIFY(db.rule(120, 100, "ponavljanje", 1));
        again = center->accessRequest(ana);
        QVERIFY(again->isGranted());
        QCOMPARE(again->message(), QStringLiteral("Ana (100) Dozvoljen pristup  (ponovljen)"));
        // The presence document holds both granted events, the first with its duration.
        Document *presence = center->presenceModel()->customerPresence(100);
        QVERIFY(presence);
        // Three requests were made but only two events are here: the refused one in between does
        // not enter the document.
        QCOMPARE(presence->accessModel()->rowCount(), 2);
        QCOMPARE(presence->accessModel()->at(0)->value("duration").toInt(), 1);

        // Capacity: one place, taken by Ana; Boris finds it full.
        QVERIFY(db.rule(120, 101));
        const QJsonObject boris = json(R"({"subject_id": 101, "enter_area_id": 120})");
        Access *full = center->accessRequest(boris);
        QVERIFY(!full->isGranted());
        QCOMPARE(full->value("requirements").toInt(), 4);
        QVERIFY(db.rule(120, 101, "prekobrojni", 4));
        full = center->accessRequest(boris);
        QVERIFY(full->isGranted());
        QVERIFY(full->message().endsWith(" (prekobrojan)"));

        // Not enabled, excused by bit 2.
        QVERIFY(db.rule(121, 103, "bezuslovno", 2));
        Access *unconditional = center->accessRequest(json(R"({"subject_id": 103, "checkpoint": {"id": 130, "enter_area_id": 121}})"));
        QVERIFY(unconditional->isGranted());
        QCOMPARE(unconditional->message(), QStringLiteral("Dejan (103) Dozvoljen pristup  (bezuslovan)"));
    }

    void presenceDocuments_data() { DbFixture::addEngineRows(); }
    void presenceDocuments()
    {
        ACCESS_FIXTURE(db);
        FixedClock clock(monday);
        QVERIFY(db.rule(120, 100));
        AccessCenter *center = db.center();

        Access *entry = center->accessRequest(json(R"({"subject_id": 100, "enter_area_id": 120})"));
        QVERIFY(entry->isGranted());
        // Columns come back joined by "|": a document of type 7, still open, with the area as its
        // location and the subject as its customer.
        QCOMPARE(db.cli(QStringLiteral("SELECT type_id, status, location_id, customer_id FROM document WHERE id = %1")
                            .arg(entry->value("document_id").toInt())),
                 QStringList{"7|open|120|100"});

        // Both ids are copied out before the centre is dropped, because entry came from that
        // centre and is not to be used after it is gone.
        const int entryId = entry->id();
        const int opened = entry->value("document_id").toInt();
        // A restarted centre finds the open document again.
        db.dropCenter();
        // The pointer has to be fetched again, the old one being stale after dropCenter. The new
        // centre can know of Ana's presence only from the database, so this checks both the
        // document and the occupied count derived from it.
        center = db.center();
        QVERIFY(center->presenceModel()->customerPresence(100));
        QCOMPARE(center->presenceModel()->occupied(120), 1);

        // The exit closes it, numbers it and takes it out of the model.
        clock.advance(65000);
        Access *exit = center->accessRequest(json(R"({"subject_id": 100, "leave_area_id": 120})"));
        QVERIFY2(exit->isGranted(), qPrintable(exit->message()));
        const int document = exit->value("document_id").toInt();
        QCOMPARE(document, opened);
        // Checks only that a number was given, not which one.
        QCOMPARE(db.cli(QStringLiteral("SELECT status, number > 0 FROM document WHERE id = %1").arg(document)),
                 QStringList{"ok|1"});
        // The duration is written to the entry's row, not the exit's: 65000 ms between the two
        // make 65 s.
        QCOMPARE(db.cli(QStringLiteral("SELECT duration FROM access WHERE id = %1").arg(entryId)), QStringList{"65"});
        QVERIFY(!center->presenceModel()->customerPresence(100));
        QCOMPARE(center->presenceModel()->occupied(120), 0);

        // The next entry opens a new document.
        clock.advance(1000);
        Access *next = center->accessRequest(json(R"({"subject_id": 100, "enter_area_id": 120})"));
        QVERIFY(next->isGranted());
        QVERIFY(next->value("document_id").toInt() != document);
    }

    void presenceMovesAndFailedWrites_data() { DbFixture::addEngineRows(); }
    void presenceMovesAndFailedWrites()
    {
        ACCESS_FIXTURE(db);
        FixedClock clock(monday);
        QVERIFY(db.rule(120, 100));
        QVERIFY(db.rule(121, 100));
        AccessCenter *center = db.center();
        PresenceModel *presence = center->presenceModel();

        // Counted places follow a subject from area to area.
        const Access *entry = center->accessRequest(json(R"({"subject_id": 100, "enter_area_id": 120})"));
        QVERIFY(entry->isGranted());
        // Kept for the last checks, which look at the first event again after the failed and the
        // repeated exit.
        const int entryId = entry->id();
        QCOMPARE(presence->occupied(120), 1);
        QCOMPARE(presence->occupied(121), 0);
        clock.advance(1000);
        QVERIFY(center->accessRequest(json(R"({"subject_id": 100, "enter_area_id": 121})"))->isGranted());
        // The request named only the area entered. Leaving 120 follows from where the presence
        // document last placed the subject.
        QCOMPARE(presence->occupied(120), 0);
        QCOMPARE(presence->occupied(121), 1);

        // The exit's number is taken by another document: the passage is
        // one write, so nothing of it stays - not the closed document, not
        // the previous event's duration, not the counter - the subject is
        // still inside, and the passage, which could not be recorded, is
        // refused (and stored as such).
        QVERIFY(db.exec("INSERT INTO document_number (code, year, number) VALUES (7, 2026, 0)"));
        QVERIFY(db.exec("INSERT INTO document (type_id, type, issue_date, status, code) "
                        "VALUES (1, 'invoice', '2026-01-01 10:00:00', 'ok', 'A1.7.2026.1')"));
        // COUNT over a column skips NULLs, so the four figures are: events, events with a
        // duration, granted events, events tied to a document. Now 2|1|2|2: two entries, the first
        // one closed by the second.
        const QString events = "SELECT COUNT(*), COUNT(duration), SUM(granted), COUNT(document_id) FROM access";
        QCOMPARE(db.cli(events), QStringList{"2|1|2|2"});
        clock.advance(1000);
        LogCapture log;
        const Access *failed = center->accessRequest(json(R"({"subject_id": 100, "leave_area_id": 121})"));
        QVERIFY(log.contains(QtCriticalMsg, "Greska cuvanja dokumenta prisustva"));
        QVERIFY(!failed->isGranted());
        QCOMPARE(failed->message(), QStringLiteral("Ana Greska upisa prolaza, pristup nije dozvoljen"));
        // Only the first figure grows: the refused exit is stored, but it has no document, and the
        // second entry still has no duration.
        QCOMPARE(db.cli(events), QStringList{"3|1|2|2"});
        // The counter is back at 0, so the failed attempt uses up no number and the later exit can
        // still get 1.
        QCOMPARE(db.cli("SELECT number FROM document_number WHERE code = 7"), QStringList{"0"});
        // The document in memory must be put back as well as the database: open, without a number
        // and holding just the two entries. The next exit works on this same document.
        Document *open = presence->customerPresence(100);
        QVERIFY(open);
        QCOMPARE(open->status(), QStringLiteral("open"));
        QCOMPARE(open->number(), 0);
        QCOMPARE(open->accessModel()->rowCount(), 2);
        QCOMPARE(presence->occupied(121), 1);

        // Once the number is free the same exit goes through whole.
        QVERIFY(db.exec("DELETE FROM document WHERE code = 'A1.7.2026.1'"));
        clock.advance(1000);
        Access *exit = center->accessRequest(json(R"({"subject_id": 100, "leave_area_id": 121})"));
        QVERIFY(exit->isGranted());
        // One more event, granted and tied to the document, and the second entry now has its
        // duration.
        QCOMPARE(db.cli(events), QStringList{"4|2|3|3"});
        QCOMPARE(db.cli(QStringLiteral("SELECT status, code FROM document WHERE id = %1")
                            .arg(exit->value("document_id").toInt())),
                 QStringList{"ok|A1.7.2026.1"});
        // Still the 1 s between the two entries; the exit closes the event before it and leaves
        // this one alone.
        QCOMPARE(db.cli(QStringLiteral("SELECT duration FROM access WHERE id = %1").arg(entryId)), QStringList{"1"});
        QVERIFY(!presence->customerPresence(100));
        QCOMPARE(presence->occupied(121), 0);
    }

    void refusedPictures()
    {
        AccessFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        TempWorkDir dir;
        FixedClock clock(monday);
        QVERIFY(db.rule(120, 100));
        // The length of 13 takes in the literal's closing zero, so the round trip through base64
        // and the file covers a zero byte too.
        const QByteArray jpeg("\xff\xd8\xff\xe0 picture", 13);
        // Subject 102 is the inactive one, so the refusal does not depend on the rule above.
        QJsonObject request = json(R"({"subject_id": 102, "enter_area_id": 120})");
        request.insert("image", QString::fromLatin1(jpeg.toBase64()));
        Access *refused = db.center()->accessRequest(request);
        QVERIFY(!refused->isGranted());
        // The picture is named after the stored event's id, and the path is relative, which is why
        // the test runs in a temporary working folder.
        QFile file(QStringLiteral("image/access/%1.jpg").arg(refused->id()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), jpeg);

        // Replaces the subject and keeps the image, so the decision is the only thing that differs
        // between the two requests.
        request.insert("subject_id", 100);
        Access *granted = db.center()->accessRequest(request);
        QVERIFY(granted->isGranted());
        QVERIFY(!QFile::exists(QStringLiteral("image/access/%1.jpg").arg(granted->id())));
    }

    // From the network a request is decided by its card: a subject id is
    // not taken from a peer, and a peer without the token is not heard.
    void networkRequests()
    {
        AccessFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        FixedClock clock(monday);
        QVERIFY(db.rule(120, 101));
        AccessCenter *center = db.center();

        // The two identities disagree on purpose: subject 101 may enter area 120, while card A100
        // belongs to 100, who has no rule. An answer with 100 and a refusal shows that the card
        // decided.
        QJsonObject claim = json(R"({"subject_id": 101, "card_code": "A100", "card_type": "mifare", "enter_area_id": 120})");
        const QByteArray answer = center->process(QJsonDocument(claim).toJson());
        const QJsonObject event = QJsonDocument::fromJson(answer).object();
        QCOMPARE(event.value("subject_id").toInt(), 100);
        QCOMPARE(event.value("granted").toInt(), 0);

        // Installed before the first message and kept to the end, so the last check covers
        // everything logged with and without the token.
        LogCapture log;
        const QStringList before = db.cli("SELECT count(*) FROM access");
        center->read(R"({"command": "clone"})");
        // A message without the token leaves no event behind, not even a refused one; it is seen
        // only in the log and in lastError.
        QCOMPARE(db.cli("SELECT count(*) FROM access"), before);
        QVERIFY(log.contains(QtCriticalMsg, "nije ovlascen"));
        QVERIFY(center->lastError().contains("nije ovlascen"));

        center->setToken("tajna");
        // A client's command is answered, not decided as a request to pass;
        // a message without a command still is one.
        center->read(R"({"command": "clone", "token": "tajna"})");
        QCOMPARE(db.cli("SELECT count(*) FROM access"), before);
        center->read(R"({"card_code": "A100", "card_type": "mifare", "token": "tajna"})");
        // The newest event belongs to the holder of A100 and is refused, since the only rule here
        // is for 101. It shows that the message was decided as a request to pass.
        QCOMPARE(db.cli("SELECT subject_id, granted FROM access ORDER BY id DESC LIMIT 1"), QStringList{"100|0"});
        // The token's text must not reach the log, although two messages carrying it were just
        // read.
        QVERIFY(!log.contains("tajna"));
    }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestDecision)
#include "tst_decision.moc"
