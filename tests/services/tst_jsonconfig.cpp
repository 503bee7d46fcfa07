/*
 * Runs JsonConfig against a real config.json in a temporary working directory and checks the
 * properties, the file and the log. The cases are a missing file, one with a single member, text
 * that is not JSON, JSON of the wrong kind and a name that cannot be written. The file is
 * addressed by a relative name, so TempWorkDir comes first in the tests that touch it. The
 * remaining tests need no file and cover change signals, the default id and the exit status of a
 * restart.
 */
#include "JsonConfig.h"
#include "LogCapture.h"
#include "TempWorkDir.h"
#include "TestEnv.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTimer>
#include <QtTest>

class TestJsonConfig : public QObject
{
    Q_OBJECT

private slots:
    void firstRunWritesMachineDefaults();
    void partialFileKeepsPropertiesEmpty();
    void unwritableFolder();
    void settersSignalOnlyOnChange();
    void randomIdWithoutMachineId();
    void restartExitStatus();
};

void TestJsonConfig::firstRunWritesMachineDefaults()
{
    TempWorkDir dir;
    JsonConfig config;
    QStringList order;
    connect(&config, &JsonConfig::urlChanged, this, [&] { order << "url"; });
    connect(&config, &JsonConfig::uuidChanged, this, [&] { order << "uuid"; });
    connect(&config, &JsonConfig::nameChanged, this, [&] { order << "name"; });
    config.loadConfig();
    // The whole list is compared, which fixes the order and also proves that each signal fired
    // exactly once.
    QCOMPARE(order, QStringList({"url", "uuid", "name"}));
    QCOMPARE(config.name(), QSysInfo::machineHostName());
    QCOMPARE(config.url(), JsonConfig::defaultUrl());
    QVERIFY(config.url().startsWith("ws://") && config.url().endsWith(":4483"));
    // Some systems report no machine id, and then all that can be said of the generated one is
    // that it is not empty.
    QVERIFY(!config.uuid().isEmpty());
    if (!QSysInfo::machineUniqueId().isEmpty())
        QCOMPARE(config.uuid(), QString::fromUtf8(QSysInfo::machineUniqueId()));

    // The file is indented JSON with the three members, read by python.
    int exitCode = -1;
    // Python reads the file independently of Qt. It prints "True" and the url with a space between
    // them, and trimmed() drops the newline.
    const QByteArray out = TestEnv::run(TestEnv::python(),
        {"-c", "import json; d = json.load(open('config.json')); print(sorted(d) == ['name', 'url', 'uuid'], d['url'])"},
        QByteArray(), &exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(out.trimmed(), ("True " + JsonConfig::defaultUrl()).toUtf8());
    QFile file("config.json");
    QVERIFY(file.open(QIODevice::ReadOnly));
    // QJsonDocument indents by four spaces, so a file written in compact form would fail here.
    QVERIFY(file.readAll().contains("\n    \"name\""));
}

void TestJsonConfig::partialFileKeepsPropertiesEmpty()
{
    TempWorkDir dir;
    QFile file("config.json");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"url":"ws://10.0.0.5:4483"})");
    file.close();

    JsonConfig config;
    config.loadConfig();
    QCOMPARE(config.url(), QString("ws://10.0.0.5:4483"));
    // Members absent from an existing file come out empty; defaults are not filled in on load.
    QCOMPARE(config.uuid(), QString());
    QCOMPARE(config.name(), QString());

    config.saveConfig();
    // Saving puts defaults into the file for the empty properties but leaves the properties alone:
    // name() is still empty while the file gets the host name.
    QCOMPARE(config.name(), QString());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QCOMPARE(saved.value("name").toString(), QSysInfo::machineHostName());
    QCOMPARE(saved.value("url").toString(), QString("ws://10.0.0.5:4483"));
    QVERIFY(!saved.value("uuid").toString().isEmpty());

    // Not JSON at all: reported, and the settings held stay as they were.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("nije json");
    file.close();
    // The object name prefixes the log messages, so it is set to make the expected text known.
    config.setObjectName("cfg");
    LogCapture log;
    log.setQuiet(true);
    config.loadConfig();
    QCOMPARE(config.url(), QString("ws://10.0.0.5:4483"));
    QVERIFY(log.contains(QtCriticalMsg, "\"cfg\" Greska citanja config.json"));

    // Valid JSON that is no object reads as an empty object.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[1]");
    file.close();
    config.loadConfig();
    // Unlike a parse error, this replaces the settings: the earlier url is gone because the empty
    // object has none.
    QCOMPARE(config.url(), QString());
}

void TestJsonConfig::unwritableFolder()
{
    TempWorkDir dir;
    // A link into a folder that does not exist: nothing can be written or
    // read under that name, whatever rights the test runs with.
    QVERIFY(QFile::link(dir.filePath("missing/config.json"), "config.json"));

    JsonConfig config;
    config.setObjectName("cfg");
    // Set before loading, so the test can tell that a failed load keeps the value.
    config.setName("kasa");
    LogCapture log;
    log.setQuiet(true);
    config.loadConfig();
    // With no file to be found, loadConfig() first tries to write one and then to read it, so both
    // errors are logged.
    QVERIFY2(log.contains(QtCriticalMsg, "\"cfg\" Greska cuvanja config.json"), qPrintable(log.dump()));
    QVERIFY(log.contains(QtCriticalMsg, "\"cfg\" Greska otvaranja config.json"));
    QCOMPARE(config.name(), QString("kasa"));
    QVERIFY(!QFile::exists(dir.filePath("missing")));
}

void TestJsonConfig::settersSignalOnlyOnChange()
{
    JsonConfig config;
    QSignalSpy url(&config, &JsonConfig::urlChanged);
    config.setUrl("ws://a:1");
    config.setUrl("ws://a:1");
    QCOMPARE(url.count(), 1);
    QCOMPARE(url.at(0).at(0).toString(), QString("ws://a:1"));
    QSignalSpy name(&config, &JsonConfig::nameChanged);
    // The name is still empty and a null QString compares equal to an empty one, so this is no
    // change.
    config.setName(QString());
    QCOMPARE(name.count(), 0);
}

void TestJsonConfig::randomIdWithoutMachineId()
{
    JsonConfig config;
    if (!QSysInfo::machineUniqueId().isEmpty()) {
        QCOMPARE(config.config().value("uuid").toString(), QString::fromUtf8(QSysInfo::machineUniqueId()));
        // The default is worked out on each config() call. With a machine id the calls agree; in
        // the other branch each one makes a new random id, since none is stored.
        QCOMPARE(config.config().value("uuid"), config.config().value("uuid"));
    } else {
        const QString first = config.config().value("uuid").toString();
        QVERIFY(first.startsWith('{') && first.endsWith('}'));
        QVERIFY(first != config.config().value("uuid").toString());
    }
    // An id that was set takes the place of the default in both cases.
    config.setUuid("moj-id");
    QCOMPARE(config.config().value("uuid").toString(), QString("moj-id"));
    QCOMPARE(config.uuid(), QString("moj-id"));
}

void TestJsonConfig::restartExitStatus()
{
    JsonConfig config;
    // The zero timer fires once exec() below is running. Quitting before the loop starts would
    // have no effect and exec() would not return.
    QTimer::singleShot(0, &config, &JsonConfig::restart);
    // restart() quits the application's loop with its own status.
    QCOMPARE(QCoreApplication::exec(), JsonConfig::restartExitCode);
}

QTEST_MAIN(TestJsonConfig)
#include "tst_jsonconfig.moc"
