/*
 * Checks how program arguments and an INI settings file together become the database and start-up
 * options. Each case builds its own CommandLine, lets parse() fill the option map, flags and
 * optional database fields, and compares the result. The settings cases then call
 * applySettingsFile(), which fills in what the arguments left open and returns the locale. A
 * missing or unparsable file supplies no values and yields the default locale.
 */
#include "CommandLine.h"
#include "LogCapture.h"
#include "SettingsFile.h"
#include "TempWorkDir.h"
#include "TestEnv.h"

#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

// Qt Test runs each private slot as a case, and a slot with a _data partner once per row. No
// fields are shared, so the cases don't depend on their order.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        // "--db-type" serves twice here: as the value of --db-port and, in the next row, as an
        // option of its own that still takes "qmysql".
        QTest::newRow("port swallows type") << QStringList{"p", "--db-port", "--db-type", "qmysql"} << "db-port" << QVariant("--db-type");
        QTest::newRow("type upper-cased in same pass") << QStringList{"p", "--db-port", "--db-type", "qmysql"} << "db-type" << QVariant("QMYSQL");
        // An invalid QVariant is also what value() returns for an absent key, so this row and the
        // unknown option expect the same thing.
        QTest::newRow("value missing at end") << QStringList{"p", "--db-port"} << "db-port" << QVariant();
        QTest::newRow("db-init recorded") << QStringList{"p", "--db-init"} << "db-init" << QVariant(true);
        QTest::newRow("active text") << QStringList{"p", "--active", "1"} << "active" << QVariant("1");
        QTest::newRow("unknown not an option") << QStringList{"p", "--foo", "bar"} << "foo" << QVariant();
    }

    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        CommandLine cl;
        cl.parse(args);
        QCOMPARE(cl.options.value(key), expected);
    }

    void unknownOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("unknown");
        // Two unknown options are given and the first is the one reported. In the rows below, an
        // empty string means that nothing was reported.
        QTest::newRow("misspelt option") << QStringList{"p", "--db-nam", "x", "--bogus"} << "--db-nam";
        QTest::newRow("value that looks like an option") << QStringList{"p", "--db-password", "--x"} << "";
        QTest::newRow("Qt's own option") << QStringList{"p", "-platform", "offscreen"} << "";
        QTest::newRow("plain word") << QStringList{"p", "bar"} << "";
        // The first argument is the program itself, so its leading dashes don't count.
        QTest::newRow("program path") << QStringList{"--p"} << "";
    }
    void unknownOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, unknown);
        CommandLine cl;
        cl.parse(args);
        QCOMPARE(cl.unknownOption, unknown);
    }

    // Every option the parser knows is listed with a line on what it does.
    void helpListsEveryOption()
    {
        const QStringList lines = CommandLine::helpText().split('\n');
        for (const QString &option : CommandLine::optionOrder) {
            // The appended space keeps an option from matching the line of a longer one that
            // begins with the same text.
            const auto line = std::find_if(lines.cbegin(), lines.cend(),
                                           [&](const QString &l) { return l.trimmed().startsWith(option + ' '); });
            QVERIFY2(line != lines.cend(), qPrintable(option));
            // Fields are split at runs of two or more blanks. The line's indent makes field 0
            // empty, field 1 holds the option, and the description starts at field 2, so the help
            // text has to keep this column spacing.
            QVERIFY2(line->section(QRegularExpression("\\s{2,}"), 2).size() > 10, qPrintable(*line));
        }
    }

    void flagsAndProperties()
    {
        CommandLine a;
        // A property becomes its first and last colon-separated parts: "a:b:c" gives a and c,
        // while "abc" has one part that serves as both. The passed-on arguments keep the option
        // names but drop the values.
        a.parse({"p", "--single", "--multiple", "--no-gui", "--property", "a:b:c", "--property", "abc", "--property", "a:"});
        QCOMPARE(a.single, false);
        QCOMPARE(a.console, true);
        QCOMPARE(a.properties.size(), 3);
        QCOMPARE(a.properties.at(0), qMakePair(QString("a"), QString("c")));
        QCOMPARE(a.properties.at(1), qMakePair(QString("abc"), QString("abc")));
        QCOMPARE(a.properties.at(2), qMakePair(QString("a"), QString("")));
        QCOMPARE(a.passArguments, (QStringList{"p", "--single", "--multiple", "--no-gui", "--property", "--property", "--property"}));

        CommandLine b;
        // Of --single and --multiple, the later one wins; the case above has them the other way
        // round.
        b.parse({"p", "--multiple", "--single"});
        QCOMPARE(b.single, true);

        CommandLine h;
        // Parsing ends at --help, so the --no-gui after it neither sets console nor is passed on.
        h.parse({"p", "--db-name", "x", "--help", "--no-gui"});
        QVERIFY(h.help);
        QVERIFY(!h.console);
        QCOMPARE(h.passArguments, (QStringList{"p", "--db-name", "--help"}));

        CommandLine m;
        m.parse({"p", "--db-password", "tajna"});
        // Only the masked copy hides the password; the field used for connecting keeps the real
        // text.
        QCOMPARE(m.maskedOptions().value("db-password").toString(), QString("***"));
        QCOMPARE(m.dbPassword.value_or(QString()), QString("tajna"));

        // An explicitly empty value is a value; an absent one is not.
        CommandLine e;
        e.parse({"p", "--db-password", "", "--db-username", "", "--db-host", ""});
        for (const auto *given : {&e.dbPassword, &e.dbUsername, &e.dbHost}) {
            QVERIFY(given->has_value());
            QVERIFY(given->value().isEmpty());
        }
        QVERIFY(!e.dbName.has_value());
    }

    void settingsFileFallbacks()
    {
        TempWorkDir dir;
        QDir().mkpath("data");
        int code = -1;
        // Python's configparser writes "key = value" with blanks around the sign, so the reader is
        // tried on a file it did not write itself.
        TestEnv::run(TestEnv::python(), {"-c",
            "import configparser\n"
            "c = configparser.ConfigParser()\n"
            "c['database'] = {'type': 'qsqlite', 'name': 'iz_fajla', 'username': 'korisnik', 'port': '3307'}\n"
            "c['application'] = {'locale': 'sr-Cyrl-RS'}\n"
            "c.write(open('data/settings.ini', 'w'))\n"}, {}, &code);
        QCOMPARE(code, 0);

        CommandLine cl;
        cl.parse({"p", "--db-name", "sa_komandne", "--db-port"});
        const QString locale = cl.applySettingsFile("./data/settings.ini");
        QCOMPARE(locale, QString("sr-Cyrl-RS"));
        QCOMPARE(cl.dbName.value_or(QString()), QString("sa_komandne"));
        QCOMPARE(cl.dbUsername.value_or(QString()), QString("korisnik"));
        QCOMPARE(cl.dbType.value_or(QString()), QString("qsqlite")); // the file's text stays as written
        QCOMPARE(cl.dbPort.value_or(QString()), QString("3307"));    // a --db-port without value adds nothing
        QVERIFY(!cl.dbHost.has_value());
        QVERIFY(!cl.dbPassword.has_value());

        CommandLine none;
        none.parse({"p"});
        QCOMPARE(none.applySettingsFile("./data/missing.ini"), QString("sr-Latn-ME"));
    }

    void emptyKeysAndBrokenFiles()
    {
        TempWorkDir dir;
        QDir().mkpath("data");
        // A failed QVERIFY in here leaves only the lambda, and the calling case runs on. The file
        // is closed when f goes out of scope, so the bytes are on disk before anything reads them.
        auto write = [](const QString &path, const QByteArray &bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };

        // An empty key replaces the default; the timeout key is read too.
        write("data/empty.ini", "[database]\npassword=\nhost=\nconnect_timeout=2\n");
        CommandLine empty;
        empty.parse({"p"});
        empty.applySettingsFile("./data/empty.ini");
        QVERIFY(empty.dbPassword.has_value() && empty.dbPassword->isEmpty());
        QVERIFY(empty.dbHost.has_value() && empty.dbHost->isEmpty());
        QVERIFY(!empty.dbUsername.has_value());
        QCOMPARE(empty.dbConnectTimeout.value_or(QString()), QString("2"));

        // A file that does not parse gives nothing and stays as it was.
        const QByteArray broken("[database\nname=iz_pokvarenog\n\x01\x02=\n");
        write("data/broken.ini", broken);
        // The capture has to exist before the file is applied, or the critical message would be
        // missed.
        LogCapture log;
        CommandLine cl;
        cl.parse({"p"});
        QCOMPARE(cl.applySettingsFile("./data/broken.ini"), QString("sr-Latn-ME"));
        QVERIFY(!cl.dbName.has_value());
        QVERIFY2(log.contains(QtCriticalMsg, "broken.ini nije ispravan INI fajl"), qPrintable(log.dump()));
        SettingsFile file("./data/broken.ini");
        QVERIFY(!file.isUsable());
        // A refused write matters because saving over a file that could not be read would lose
        // what the user had in it. The byte comparison below confirms that nothing was written.
        QVERIFY(!file.setValue("jobcenter/gui", true));
        QFile f("data/broken.ini");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), broken);
    }
};

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
