// The run command's build step on a tree the test command has just built:
// building the program again compiles and links nothing, so a second
// `bash scripts/run.sh` with no source changed starts at once.
#include "TestEnv.h"

#include <QProcess>
#include <QtTest>

class TestRunCommand : public QObject
{
    Q_OBJECT

private slots:
    void secondBuildDoesNothing()
    {
        QProcess build;
        build.setWorkingDirectory(TestEnv::sourceDir());
        TestEnv::sourceFile(QStringLiteral("scripts/build.sh"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The folder this suite was built in, with the same flags (the
        // sanitizer suite hands PELKARI_SANITIZE down).
        env.insert("PELKARI_BUILD", TestEnv::buildDir());
        build.setProcessEnvironment(env);
        build.setProcessChannelMode(QProcess::MergedChannels);
        build.start("bash", {"scripts/build.sh", "pelkari"});
        QVERIFY(build.waitForFinished(240000));
        const QString out = QString::fromUtf8(build.readAll());
        QCOMPARE(build.exitCode(), 0);
        QVERIFY2(!out.contains("Building") && !out.contains("Linking") && !out.contains("Automatic MOC"), qPrintable(out));
        QVERIFY2(out.contains("ninja: no work to do."), qPrintable(out));
    }
};

QTEST_MAIN(TestRunCommand)
#include "tst_runcommand.moc"
