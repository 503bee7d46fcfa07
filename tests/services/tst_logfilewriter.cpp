/*
 * Tests a log writer that takes its file name through setLogFile and appends the texts given to
 * write, with a single message for a run of failed opens. Results are read back from disk, and
 * failures from the messages a LogCapture collects. The capture is made before the writer's first
 * write, so that no report is missed.
 */
#include "LogCapture.h"
#include "LogFileWriter.h"
#include "TempWorkDir.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Gives the first captured text that holds the fragment. Without a match the null string fails the
// startsWith checks made on it, so a missing report fails the test.
QString lineWith(const LogCapture &capture, const QString &fragment)
{
    for (const LogCapture::Line &line : capture.lines()) {
        if (line.text.contains(fragment))
            return line.text;
    }
    return QString();
}

// A file that cannot be opened reads the same as an empty one; check QFile::exists where the
// difference matters.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}

class TestLogFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void namingCreatesFoldersOnce()
    {
        TempWorkDir dir;
        LogFileWriter writer;
        QVERIFY(writer.logFile().isEmpty());
        QSignalSpy spy(&writer, &LogFileWriter::logFileChanged);
        const QString path = dir.filePath("a/b/c/run.log");
        writer.setLogFile(path);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toString(), path);
        QVERIFY(QDir(dir.filePath("a/b/c")).exists());
        QVERIFY(!QFile::exists(path)); // nothing written yet

        // The same name again: no signal, the folder is not looked at again.
        QVERIFY(QDir(dir.filePath("a")).removeRecursively());
        writer.setLogFile(path);
        QCOMPARE(spy.count(), 1);
        QVERIFY(!QDir(dir.filePath("a")).exists());
        QCOMPARE(writer.property("logFile").toString(), path);
    }

    void appendsTextAsGivenAndClosesBetween()
    {
        TempWorkDir dir;
        LogFileWriter writer;
        const QString path = dir.filePath("log/x.log");
        writer.setLogFile(path);
        writer.write("prvi dio ");
        // The writer adds no line end of its own: "prvi dio " and "nastavak\n" have to join into
        // one line.
        writer.write("nastavak\n");
        writer.write("Čačak đšž\n");
        QCOMPARE(readAll(path), QByteArray("prvi dio nastavak\n") + QString("Čačak đšž\n").toUtf8());

        // The file may be removed between two texts.
        QVERIFY(QFile::remove(path));
        // A writer that kept its file open could go on writing to the removed one; here the write
        // has to create the file again, holding the new text alone.
        writer.write("poslije\n");
        QCOMPARE(readAll(path), QByteArray("poslije\n"));
    }

    void failureReportedOnceUntilAWriteSucceeds()
    {
        TempWorkDir dir;
        LogCapture capture;
        capture.setQuiet(true);
        LogFileWriter writer;
        writer.setObjectName("pisac");

        // No name yet: the open fails and is reported.
        writer.write("izgubljeno\n");
        QCOMPARE(capture.count(QtCriticalMsg, "Unable to open log file"), 1);
        QVERIFY(lineWith(capture, "Unable to open").startsWith("\"pisac\" Unable to open log file \""));

        // A folder in the way of the file: still failing, not reported again.
        QVERIFY(QDir(dir.path()).mkpath("blocked.log"));
        writer.setLogFile(dir.filePath("blocked.log"));
        // The failed write above and these five make six failures but one report, so setting
        // another name does not re-arm it either.
        for (int i = 0; i < 5; ++i)
            writer.write("opet\n");
        QCOMPARE(capture.count(QtCriticalMsg, "Unable to open log file"), 1);

        // A good write re-arms the report.
        writer.setLogFile(dir.filePath("ok.log"));
        writer.write("radi\n");
        QCOMPARE(readAll(dir.filePath("ok.log")), QByteArray("radi\n"));
        writer.setLogFile(dir.filePath("blocked.log"));
        writer.write("pada\n");
        QCOMPARE(capture.count(QtCriticalMsg, "Unable to open log file"), 2);
    }

    void unnamedWriterMessageStartsWithEmptyName()
    {
        LogCapture capture;
        capture.setQuiet(true);
        LogFileWriter writer;
        writer.write("x");
        QVERIFY(lineWith(capture, "Unable to open").startsWith("\"\" Unable to open log file"));
    }
};

QTEST_MAIN(TestLogFileWriter)
#include "tst_logfilewriter.moc"
