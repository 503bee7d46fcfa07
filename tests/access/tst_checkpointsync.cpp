// The terminal side of a checkpoint's JSON link: the option list and the
// option in force, event names from card codes, uploads with pictures, the
// checkpoint's replies (deletion, decision, backlog) and what is never
// deleted.
#include "CheckpointSync.h"
#include "FixedClock.h"
#include "JSONArrayModel.h"
#include "LogCapture.h"
#include "Port.h"
#include "TempWorkDir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QJsonObject lastSent(const QSignalSpy &spy)
{
    return spy.isEmpty() ? QJsonObject() : spy.last().at(0).toJsonObject();
}

const QDateTime monday(QDate(2026, 1, 12), QTime(10, 0));

} // namespace

class TestCheckpointSync : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;

private slots:
    void initTestCase()
    {
        // The default settings store, in a folder of the test's own.
        QCoreApplication::setOrganizationName(QStringLiteral("pelkari-test"));
        QCoreApplication::setApplicationName(QStringLiteral("checkpointsync"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    }

    void init() { QSettings().clear(); }

    void options()
    {
        CheckpointSync sync;
        QSignalSpy sent(&sync, &CheckpointSync::sent);
        QSignalSpy ids(&sync, &CheckpointSync::optionIdChanged);
        sync.loadOptions();   // nothing stored
        QCOMPARE(sync.options()->rowCount(), 0);
        QCOMPARE(sync.optionIndex(), -1);
        QCOMPARE(sent.size(), 0);

        // Link up: one options query.
        sync.port()->setIsOpen(true);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(lastSent(sent), json(R"({"options": true, "option": 0})"));

        // Before the checkpoint reported its option, a selection is the option.
        sync.read(json(R"({"options": [{"id": 5, "name": "Ulaz", "weight": 0}, {"id": 6, "name": "Izlaz", "weight": 1}]})"));
        QCOMPARE(sync.options()->rowCount(), 2);
        QCOMPARE(sync.optionIndex(), 0);
        QCOMPARE(sync.optionId(), 5);
        QCOMPARE(sent.size(), 1);
        sync.setOptionIndex(1);
        QCOMPARE(sync.optionId(), 6);
        LogCapture log;
        sync.setOptionIndex(7);
        QVERIFY(log.contains(QtWarningMsg, "Greska izbora opcija citaca"));
        QCOMPARE(sync.optionIndex(), -1);
        QCOMPARE(sync.optionId(), 0);
        QCOMPARE(sent.size(), 1);

        // Once it did, a selection goes to the checkpoint and the option follows its replies.
        sync.read(json(R"({"option": 6, "options": [{"id": 5, "name": "Ulaz", "weight": 0}, {"id": 6, "name": "Izlaz", "weight": 1}]})"));
        QVERIFY(sync.optionSynced());
        QCOMPARE(sync.optionIndex(), 0);
        QCOMPARE(lastSent(sent), json(R"({"option": 5})"));
        QCOMPARE(sync.optionId(), 6);
        const int before = sent.size();
        sync.setOptionIndex(0);   // the same row: nothing
        QCOMPARE(sent.size(), before);
        sync.setOptionIndex(9);   // no row: option 0 is asked for
        QCOMPARE(lastSent(sent), json(R"({"option": 0})"));
        QCOMPARE(sync.optionId(), 6);
        sync.read(json(R"({"option": 0})"));
        QCOMPARE(sync.optionId(), 0);
        QVERIFY(ids.size() >= 4);

        // The list is kept for the next start; a broken stored list is ignored.
        CheckpointSync next;
        next.loadOptions();
        QCOMPARE(next.options()->rowCount(), 2);
        QCOMPARE(next.optionId(), 5);
        QSettings().setValue("checkpoint/options", "[{nije json");
        next.loadOptions();
        QVERIFY(log.contains(QtCriticalMsg, "JsonParseError"));
        QCOMPARE(next.options()->rowCount(), 2);
    }

    void events()
    {
        TempWorkDir dir;
        FixedClock clock(monday);
        CheckpointSync sync;
        sync.setOptionId(5);
        QSignalSpy requested(&sync, &CheckpointSync::accessRequested);
        QSignalSpy sent(&sync, &CheckpointSync::sent);

        // A code with dots and slashes stays one part of a name in the working folder.
        sync.onCardRequest(QStringLiteral("A.B/../x"));
        QCOMPARE(requested.size(), 1);
        const QString name = requested.last().at(0).toString();
        QCOMPARE(name.split('.').size(), 4);
        QVERIFY(!name.contains('/'));
        QCOMPARE(name.section('.', 0, 0).toLongLong(), monday.toSecsSinceEpoch());
        // The same card again in the same second gets a name of its own.
        sync.onCardRequest(QStringLiteral("A.B/../x"));
        QVERIFY(requested.last().at(0).toString() != name);

        // The camera stores the picture; the upload carries the decoded code.
        const QString picture = name + QStringLiteral(".jpg");
        QVERIFY(writeFile(picture, "\xff\xd8 slika"));
        sync.captureEvent(picture);
        const QJsonObject access = lastSent(sent).value("access").toObject();
        QCOMPARE(access.value("id").toInt(), int(monday.toSecsSinceEpoch()));
        QCOMPARE(access.value("offline").toBool(true), false);
        QCOMPARE(access.value("access_time").toString(), QStringLiteral("2026-01-12T10:00:00.000"));
        QCOMPARE(access.value("card_type").toString(), QStringLiteral("mifare"));
        QCOMPARE(access.value("card_code").toString(), QStringLiteral("A.B/../x"));
        QCOMPARE(access.value("choice_id").toInt(), 5);
        QCOMPARE(access.value("filename").toString(), picture);
        QCOMPARE(QByteArray::fromBase64(access.value("image").toString().toLatin1()), QByteArray("\xff\xd8 slika"));

        // An empty picture goes without "image"; a file that is no event is neither sent nor deleted.
        QVERIFY(writeFile("1700000000.mifare.K1.0.jpg", ""));
        sync.captureEvent("1700000000.mifare.K1.0.jpg");
        QVERIFY(!lastSent(sent).value("access").toObject().contains("image"));
        const int before = sent.size();
        QVERIFY(writeFile("slika.jpg", "x"));
        sync.captureEvent("slika.jpg");
        QCOMPARE(sent.size(), before);
        QVERIFY(QFile::exists("slika.jpg"));
        // Too long a code makes no event.
        sync.onCardRequest(QString(CheckpointSync::maxCodeLength + 1, QLatin1Char('7')));
        QCOMPARE(requested.size(), 2);
    }

    void replies()
    {
        TempWorkDir dir;
        CheckpointSync sync;
        QSignalSpy sent(&sync, &CheckpointSync::sent);
        QSignalSpy granted(&sync, &CheckpointSync::accessGranted);
        QSignalSpy denied(&sync, &CheckpointSync::accessDenied);

        struct Case {
            const char *name;
            const char *access;
            int granted, denied;
        };
        const QList<Case> cases{{"true", R"({"granted": true})", 1, 0},
                                {"one", R"({"granted": 1})", 1, 0},
                                {"false", R"({"granted": false})", 0, 1},
                                {"zero", R"({"granted": 0})", 0, 1},
                                {"text", R"({"granted": "da"})", 0, 1},
                                {"none", R"({})", 0, 0}};
        for (const Case &c : cases) {
            granted.clear();
            denied.clear();
            sync.read(QJsonObject{{"access", json(c.access)}});
            QVERIFY2(granted.size() == c.granted && denied.size() == c.denied, c.name);
        }

        // A confirmed event's file in the working folder goes; files outside
        // it, or no event, stay whatever the reply names.
        QVERIFY(writeFile("1700000001.mifare.K1.0.jpg", "a"));
        QVERIFY(writeFile("sub/1700000002.mifare.K2.0.jpg", "b"));
        QVERIFY(writeFile("napomena.jpg", "c"));
        LogCapture log;
        sync.read(json(R"({"access": {"id": 1700000001, "filename": "1700000001.mifare.K1.0.jpg"}})"));
        QVERIFY(!QFile::exists("1700000001.mifare.K1.0.jpg"));
        for (const char *path : {"sub/1700000002.mifare.K2.0.jpg", "napomena.jpg"}) {
            sync.read(QJsonObject{{"access", QJsonObject{{"id", 1700000002}, {"filename", path}}}});
            QVERIFY2(QFile::exists(path), path);
        }
        // Not confirmed (id 0) or without a file name: nothing is deleted.
        QVERIFY(writeFile("1700000003.mifare.K3.0.jpg", "d"));
        sync.read(json(R"({"access": {"id": 0, "filename": "1700000003.mifare.K3.0.jpg"}})"));
        sync.read(json(R"({"access": {"id": 1700000003}})"));
        QVERIFY(log.contains(QtCriticalMsg, "Odgovor bez naziva fajla"));
        QVERIFY(QFile::exists("1700000003.mifare.K3.0.jpg"));

        // The backlog: each reply with "access" or "options" sends the one event
        // file left, from the folder, marked offline; other replies send nothing.
        QCOMPARE(lastSent(sent).value("access").toObject().value("filename").toString(),
                 QStringLiteral("1700000003.mifare.K3.0.jpg"));
        QVERIFY(lastSent(sent).value("access").toObject().value("offline").toBool());
        const int before = sent.size();
        sync.read(json(R"({"option": 3})"));
        QCOMPARE(sent.size(), before);
        sync.read(json(R"({"options": []})"));
        QCOMPARE(sent.size(), before + 1);
        QVERIFY(QFile::exists("napomena.jpg"));
    }
};

QTEST_MAIN(TestCheckpointSync)
#include "tst_checkpointsync.moc"
