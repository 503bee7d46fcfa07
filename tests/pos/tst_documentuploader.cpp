// DocumentUploader against a python http.server that reads the form body
// back with urllib's own parser: texts with "&", "+", "=" and "%" must
// arrive unchanged.
#include "DbFixture.h"
#include "DocumentUploader.h"
#include "LogCapture.h"
#include "PythonServer.h"
#include "SqlQuery.h"

#include <QTcpServer>
#include <QSqlError>
#include <QtTest>

// Each test fills its own SQLite database, points an uploader at a port on this machine and checks
// both the returned bool and lastError(). One test covers an accepted and a refused upload, the
// other a port where nothing listens.
class TestDocumentUploader : public QObject
{
    Q_OBJECT

    static void addDocument(int id, const QString &note)
    {
        QSqlQuery query = sqlQuery();
        query.prepare("INSERT INTO document (id, issue_date, note) VALUES (?, '2022-10-01 10:00:00', ?)");
        query.addBindValue(id);
        query.addBindValue(note);
        QVERIFY2(execQuery(query), qPrintable(query.lastError().text()));
        query.prepare("INSERT INTO document_item (document_id, description, quantity, price, discount) VALUES (?, 'kafa', 1, 1.5, 0)");
        query.addBindValue(id);
        QVERIFY2(execQuery(query), qPrintable(query.lastError().text()));
    }

private slots:
    void initTestCase()
    {
        // Registration lets this pointer type travel in queued signals and QVariants.
        qRegisterMetaType<QNetworkReply *>();
    }

    void documentsArriveAsFormFields()
    {
        DbFixture fx(DbFixture::Sqlite);
        QVERIFY(fx.isValid());
        // Sent unescaped, the "&" would end the field after "50% " and the "+" would be read back
        // as a space.
        const QString note = "50% & 2+2=4 ?a=b";
        addDocument(1, note);
        addDocument(2, "drugi");
        PythonServer server("pos/parsedocs_peer.py");
        QVERIFY(server.port() > 0);

        DocumentUploader uploader;
        // The default address has to be checked before the next line replaces it.
        QCOMPARE(uploader.uploadUrl(), QString("http://localhost/pos/parsedocs"));
        uploader.setUploadUrl(QString("http://127.0.0.1:%1/pos/parsedocs").arg(server.port()));
        LogCapture log;
        QVERIFY(uploader.uploadDocument(1));
        QCOMPARE(server.lines(1), QStringList{"1 " + note + " 1"});
        QVERIFY(uploader.lastError().isEmpty());

        // A reply without the empty error member is a refusal.
        QVERIFY(!uploader.uploadDocument(2));
        // The refused document still reached the server, as its second line; value(1) gives an
        // empty string, not a crash, if that line is missing.
        QCOMPARE(server.lines(2).value(1), QString("2 drugi 1"));
        QVERIFY(uploader.lastError().contains("odbijen"));
        QVERIFY(log.contains(QtCriticalMsg, "odbijen"));
    }

    void unreachableServerFails()
    {
        DbFixture fx(DbFixture::Sqlite);
        QVERIFY(fx.isValid());
        addDocument(1, "x");
        quint16 port = 0;
        {
            // Port 0 makes the system pick a free port. The probe closes at the end of this block,
            // so the upload below finds no listener there.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        DocumentUploader uploader;
        uploader.setUploadUrl(QString("http://127.0.0.1:%1/pos/parsedocs").arg(port));
        LogCapture log;
        log.setQuiet(true);
        QVERIFY(!uploader.uploadDocument(1));
        QVERIFY(!uploader.lastError().isEmpty());
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestDocumentUploader)
#include "tst_documentuploader.moc"
