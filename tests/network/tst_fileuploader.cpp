// FileUploader: a watched folder uploaded to python's http.server, the
// multipart bodies parsed back by python's email package.
#include "FileSystemWatcher.h"
#include "FileUploader.h"
#include "LogCapture.h"
#include "PythonServer.h"
#include "TempWorkDir.h"
#include "WebReader.h"

#include <QSignalSpy>
#include <QtTest>

class TestFileUploader : public QObject
{
    Q_OBJECT

    static void writeFile(const QString &path, const QByteArray &content)
    {
        // A failed open returns from this helper only, though the test is still marked as failed.
        // The content is flushed and the file closed when `f` goes out of scope, before the caller
        // goes on.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

private slots:
    void initTestCase()
    {
        // `QSignalSpy` keeps signal arguments as QVariant, which needs the types registered; the
        // file names are later read back from such a variant.
        qRegisterMetaType<QNetworkReply *>();
        qRegisterMetaType<QFileInfo>();
    }

    void settledFilesAreUploadedInTurnAndMoved()
    {
        PythonServer server("network/web_peer.py");
        QVERIFY(server.port() > 0);
        TempWorkDir dir;
        // These relative names are used further down as paths inside `dir`, so the temporary
        // folder must be set up before they are created.
        QVERIFY(QDir().mkpath("ulaz") && QDir().mkpath("poslato"));

        FileUploader uploader;
        uploader.setObjectName("uploader");
        // Configuration reaches the parts through their sub-object names.
        QCOMPARE(uploader.as("WebReader"), static_cast<QObject *>(uploader.reader()));
        auto *watcher = qobject_cast<FileSystemWatcher *>(uploader.as("FileSystemWatcher"));
        QVERIFY(watcher);
        uploader.setUploadUrl(QString("http://127.0.0.1:%1/upload").arg(server.port()));
        watcher->setMovePath(dir.filePath("poslato"));
        watcher->setActionDelay(50);
        QSignalSpy uploaded(&uploader, &FileUploader::fileUploaded);
        QSignalSpy ready(&uploader, &FileUploader::ready);

        // Set last, so that address, move folder and delay are already in place when the first
        // file is reported.
        watcher->setWatchPath(dir.filePath("ulaz"));
        for (const QString &name : {"a.txt", "b.pdf", "c.xml"})
            writeFile(dir.filePath("ulaz/" + name), name.toUtf8() + " sadrzaj");

        QTRY_COMPARE_WITH_TIMEOUT(uploaded.count(), 3, 15000);
        // One signal for the whole batch, when the queue has run empty, not one per file.
        QTRY_COMPARE(ready.count(), 1);
        // The server saw them one at a time, in the order they were reported.
        QStringList order;
        // The order in which the watcher reports new files is not fixed, so the expected order is
        // taken from the signals instead of from the names.
        for (const QList<QVariant> &args : uploaded)
            order.append(args.first().value<QFileInfo>().fileName());
        QStringList seen;
        // Drops the first two words of the server's line: `POST /upload a.txt` leaves `a.txt`.
        for (const QString &line : server.lines(3))
            seen.append(line.section(' ', 2));
        QCOMPARE(seen, order);
        // An empty source together with three files in the target shows that files are moved, not
        // copied.
        QCOMPARE(QDir(dir.filePath("ulaz")).entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(dir.filePath("poslato")).entryList(QDir::Files).size(), 3);
        QCOMPARE(uploader.queued(), 0);
    }

    void failedUploadsStayAndTheQueueMovesOn()
    {
        LogCapture log;
        TempWorkDir dir;
        writeFile(dir.filePath("a.txt"), "a");
        writeFile(dir.filePath("b.txt"), "b");
        FileUploader uploader;
        uploader.setObjectName("uploader");
        QSignalSpy queued(&uploader, &FileUploader::queuedChanged);
        QSignalSpy ready(&uploader, &FileUploader::ready);
        QSignalSpy uploaded(&uploader, &FileUploader::fileUploaded);

        // No address: each file fails, is logged and dropped, and stays.
        uploader.queueFile(QFileInfo(dir.filePath("a.txt")));
        uploader.queueFile(QFileInfo(dir.filePath("b.txt")));
        // The same file a second time is refused with a warning, so three calls leave two entries.
        uploader.queueFile(QFileInfo(dir.filePath("b.txt")));
        QVERIFY(log.contains(QtWarningMsg, "allready in queue list"));
        // Still 2 although the first file is bound to fail: the outcome is handled from the event
        // loop, not inside `queueFile`.
        QCOMPARE(uploader.queued(), 2);
        QCOMPARE(queued.last().first().toInt(), 2);
        // The queue counts as finished even when nothing in it succeeded, so waiting for this
        // signal alone says nothing about success.
        QTRY_COMPARE(ready.count(), 1);
        QCOMPARE(uploaded.count(), 0);
        QCOMPARE(log.count(QtCriticalMsg, "while uploading file"), 2);
        QVERIFY(QFile::exists(dir.filePath("a.txt")) && QFile::exists(dir.filePath("b.txt")));
        // The error holds the latest failure, and `b.txt` was queued last.
        QCOMPARE(uploader.lastError().contains("b.txt"), true);

        // A server that answers 404 fails the same way; the next file still goes.
        PythonServer server("network/web_peer.py");
        uploader.setUploadUrl(QString("http://127.0.0.1:%1/missing").arg(server.port()));
        // `a.txt` can be queued again because its failure took it off the list; had it stayed,
        // this would be refused as a duplicate.
        uploader.queueFile(QFileInfo(dir.filePath("a.txt")));
        QTRY_COMPARE(ready.count(), 2);
        // The two earlier failures plus this one.
        QCOMPARE(log.count(QtCriticalMsg, "while uploading file"), 3);
        // Changing the address between uploads is enough; the same uploader recovers from the 404
        // and sends the next file.
        uploader.setUploadUrl(QString("http://127.0.0.1:%1/upload").arg(server.port()));
        uploader.queueFile(QFileInfo(dir.filePath("b.txt")));
        QTRY_COMPARE(uploaded.count(), 1);
        QCOMPARE(server.lines(2), (QStringList{"POST /missing", "POST /upload b.txt"}));
        // Without a move folder the uploaded file stays where it was.
        QVERIFY(log.contains("Move dir not set!"));
        QVERIFY(QFile::exists(dir.filePath("b.txt")));
    }
};

QTEST_MAIN(TestFileUploader)
#include "tst_fileuploader.moc"
