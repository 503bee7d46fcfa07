// The clock's sources and its JSON. Its commands run a script of the test
// that records its arguments, so the machine's clock is never touched.
#include "Clock.h"
#include "TempWorkDir.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

// Tests that run a command point Clock at a script from fakeSudo and then read back what it was
// called with. The program is set for the whole class, not per clock.
class TestClock : public QObject
{
    Q_OBJECT

    TempWorkDir dir;

    // A stand-in for "sudo" that writes its arguments to a file and exits
    // with the given code.
    QString fakeSudo(int exitCode)
    {
        // The exit code is part of the name, so scripts for different codes can exist side by
        // side; they share one args file.
        const QString path = dir.filePath(QStringLiteral("sudo-%1.sh").arg(exitCode));
        QFile script(path);
        script.open(QIODevice::WriteOnly);
        // The redirection truncates the file, so it holds the arguments of the last call only,
        // joined by single blanks.
        script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > \"%1\"\nexit %2\n").arg(dir.filePath("args")).arg(exitCode).toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    QString lastArguments()
    {
        QFile f(dir.filePath("args"));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).trimmed();
    }

private slots:
    // Runs after each test, even a failed one, so a script's path does not carry over into the
    // next.
    void cleanup() { Clock::setCommandProgram(QStringLiteral("sudo")); }

    void freshClock()
    {
        Clock *first = Clock::instance();
        Clock later;
        // Creating a second clock must not replace the shared instance.
        QVERIFY(Clock::instance() == first);
        const QJsonObject o = later.toJsonObject();
        QCOMPARE(o.value("cpuTime").toInt(), 0);
        QCOMPARE(o.value("clockSource").toInt(), 1);
        // The two values may be read on either side of a second's tick, hence the tolerance of
        // one.
        QVERIFY(qAbs(o.value("bootTime").toVariant().toLongLong() - o.value("utc").toInt()) <= 1);
        QCOMPARE(o.value("utc-offset").toInt(), QDateTime::currentDateTime().offsetFromUtc());
        QVERIFY(o.contains("clockType"));
    }

    void fileTime()
    {
        Clock clock;
        QSignalSpy sources(&clock, &Clock::clockSourceChanged);
        QSignalSpy boots(&clock, &Clock::bootTimeChanged);
        // A file time equal to the boot time is still accepted as File. One 100 seconds older
        // gives RTC and leaves the boot time alone. Repeating it signals nothing, so two source
        // changes are counted in all.
        clock.setFileTime(clock.bootTime());
        QCOMPARE(clock.clockSource(), Clock::File);
        QCOMPARE(boots.size(), 1);
        clock.setFileTime(clock.bootTime() - 100);
        QCOMPARE(clock.clockSource(), Clock::RTC);
        clock.setFileTime(clock.bootTime() - 100);
        QCOMPARE(sources.size(), 2);
        QCOMPARE(boots.size(), 1);
    }

    void ntp_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("after");
        QTest::newRow("success") << 0 << int(Clock::NTP);
        QTest::newRow("failure restores the source") << 1 << int(Clock::Sync);
    }

    void ntp()
    {
        QFETCH(int, exitCode);
        QFETCH(int, after);
        Clock::setCommandProgram(fakeSudo(exitCode));
        Clock clock;
        clock.setNtpServer("ntp.test");
        clock.setClockSource(Clock::Sync);
        QSignalSpy sources(&clock, &Clock::clockSourceChanged);
        clock.setNtpTime();
        QCOMPARE(lastArguments(), QStringLiteral("ntpdate ntp.test"));
        QCOMPARE(int(clock.clockSource()), after);
        // The source first goes to Unknown while the command runs, then to NTP or back to Sync.
        // The earlier change to Sync came before the spy.
        QCOMPARE(sources.size(), 2);
        QCOMPARE(sources.at(0).at(0).value<Clock::ClockSource>(), Clock::Unknown);
    }

    void ntpWithoutCommandIsNoSuccess()
    {
        // A program that cannot be started counts as a failure, so the source returns to its
        // initial Factory.
        Clock::setCommandProgram(dir.filePath("no-such-program"));
        Clock clock;
        clock.setNtpTime();
        QCOMPARE(clock.clockSource(), Clock::Factory);
    }

    void serverTime()
    {
        Clock::setCommandProgram(fakeSudo(0));
        Clock clock;
        clock.updateLocalTime(1700000000);
        QCOMPARE(clock.clockSource(), Clock::Sync);
        QCOMPARE(clock.bootTime(), qlonglong(1700000000));
        QCOMPARE(lastArguments(), QStringLiteral("date -s @1700000000"));
    }
};

QTEST_MAIN(TestClock)
#include "tst_clock.moc"
