// The morning offer of a full download in a run without windows: a console
// till has nobody to ask, so the question is not shown and nothing is
// downloaded (a widget made there would end the process).
#include "FixedClock.h"
#include "LogCapture.h"
#include "PosSync.h"

#include <QGuiApplication>
#include <QtTest>

class TestConsolePull : public QObject
{
    Q_OBJECT

private slots:
    void morningPullWithoutWindows()
    {
        QVERIFY(!qobject_cast<QGuiApplication *>(QCoreApplication::instance()));
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(7, 30)));
        LogCapture log;
        PosSync core;
        core.setObjectName("pos-sync");
        core.timepull(6, 10);
        QVERIFY2(log.contains(QStringLiteral("Puna sinhronizacija se bez grafickog interfejsa ne pokrece")),
                 qPrintable(log.dump()));
        // Outside the hours nothing is said at all.
        LogCapture later;
        clock.set(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        core.timepull(6, 10);
        QVERIFY(!later.contains("Puna sinhronizacija"));
    }
};

QTEST_GUILESS_MAIN(TestConsolePull)
#include "tst_consolepull.moc"
