// A standard installation as the program composes it: every menu, tool bar
// and opener shows what it is for. The installation is named by
// PELKARI_COMPOSITION: script names joined by commas as the installer takes
// them ("pelkari,fiscal"), on the test MariaDB when it starts with
// "mysql:"; without it, the "pos" till. CMakeLists.txt runs one process
// per standard installation.
#include "CompositionWalk.h"

#include <QApplication>
#include <QtTest>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QString scenario = qEnvironmentVariable("PELKARI_COMPOSITION", QStringLiteral("pos"));
    CompositionTest::Engine engine = CompositionTest::Sqlite;
    if (scenario.startsWith(QLatin1String("mysql:"))) {
        engine = CompositionTest::Mysql;
        scenario = scenario.mid(int(strlen("mysql:")));
    }
    CompositionTest test(scenario, engine);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
