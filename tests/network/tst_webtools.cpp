// The small tools on the web client: the form reader, the test form and the
// shipment tracking, against python's http.server and local files.
#include "CashableWebReader.h"
#include "HtmlFormParser.h"
#include "LogCapture.h"
#include "Object.h"
#include "PythonServer.h"
#include "TempWorkDir.h"
#include "TrackAndTrace.h"
#include "WebReaderForm.h"

#include <QFormLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Tests run one after another in a single application, so a window left open by one would be found
// by name in the next. cleanup() prevents that by closing the windows after every test function, a
// failed one included.
class TestWebTools : public QObject
{
    Q_OBJECT

    static QString url(const PythonServer &server, const QString &path)
    {
        // The path goes in last on purpose: a path such as "/form%2Ehtml" holds "%2" itself, and a
        // later arg() call would take that for a place marker.
        return QString("http://127.0.0.1:%1%2").arg(server.port()).arg(path);
    }

    // The top-level window of that object name, if one is open.
    static QWidget *window(const QString &name)
    {
        // The visibility check skips windows that were closed but whose deletion is still pending.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return w;
        return nullptr;
    }

    static void closeWindows()
    {
        // Works on the copy of the list that topLevelWidgets() returns, as closing changes the
        // real one.
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        // Closing may only schedule a deletion. No event loop runs between two tests, so the
        // scheduled deletions are delivered here by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QString writePage(TempWorkDir &dir, const QString &name, const QByteArray &content)
    {
        // The file is flushed and closed when f goes out of scope, which is before the caller can
        // load the returned address.
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return QUrl::fromLocalFile(f.fileName()).toString();
    }

private slots:
    // initTestCase() runs once before the tests, so the reply pointer's type is registered before
    // a signal carrying it is queued or spied on.
    void initTestCase() { qRegisterMetaType<QNetworkReply *>(); }
    void cleanup() { closeWindows(); }

    void formIsReadShownAndPostedEncoded()
    {
        PythonServer server("network/web_peer.py");
        HtmlFormParser parser;
        parser.setObjectName("prijava");
        // As configuration wires it: the parser handles its own replies.
        connect(&parser, &WebReader::replyFinished, &parser, &HtmlFormParser::processReply);
        QSignalSpy urlChanged(&parser, &HtmlFormParser::urlChanged);
        // "%2E" is an encoded dot, so both calls name the same address. The second one must not
        // signal a change, and url() gives the plain spelling.
        parser.setUrl(url(server, "/form%2Ehtml"));
        parser.setUrl(url(server, "/form.html"));
        QCOMPARE(parser.url(), url(server, "/form.html"));
        QCOMPARE(urlChanged.count(), 1);

        // Set before the page is read, so that the page's own value for "pass" has something to
        // replace.
        parser.addParameter("pass", "staro");
        parser.readForm();
        // The reply arrives through the event loop, which QTRY_VERIFY keeps running while it
        // waits.
        QTRY_VERIFY(parser.formParsed());
        QCOMPARE(parser.action(), QString("/echo"));
        // Inputs by id; a later value replaces an earlier one.
        QCOMPARE(parser.parameters(), (QMap<QString, QString>{{"pass", "a&b c"}, {"user", "pera"}}));
        QWidget *form = window("HtmlFormParserForm");
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QString("prijava"));
        auto *layout = qobject_cast<QFormLayout *>(form->layout());
        // Two rows for the parameters and one more; a form without inputs has just that one. The
        // parameter rows follow the map's key order, so "pass" is row 0 and "user" row 1.
        QCOMPARE(layout->rowCount(), 3);
        QCOMPARE(qobject_cast<QLabel *>(layout->itemAt(0, QFormLayout::LabelRole)->widget())->text(), QString("pass"));
        QCOMPARE(qobject_cast<QLineEdit *>(layout->itemAt(1, QFormLayout::FieldRole)->widget())->text(), QString("pera"));

        // "Prikazi" posts the stored parameters to the action on the page's server,
        // each value encoded so that "&" and blanks stay inside it.
        QSignalSpy received(&parser, &WebReader::received);
        // Capturing starts only now, so what the first page logged is left out, while the reply to
        // the post still goes through processReply() and is seen.
        LogCapture log;
        form->findChild<QPushButton *>()->click();
        QTRY_COMPARE(received.count(), 1);
        const QJsonObject echo = QJsonDocument::fromJson(received.first().first().toByteArray()).object();
        QCOMPARE(echo.value("method").toString(), QString("POST"));
        QCOMPARE(echo.value("path").toString(), QString("/echo"));
        // "a&b c" becomes "a%26b%20c": the blank is sent as "%20" and not as "+". The pairs are
        // joined in key order.
        QCOMPARE(echo.value("body").toString(), QString("pass=a%26b%20c&user=pera"));
        // After the first form, pages are only logged.
        QVERIFY(!log.contains("Form:"));
    }

    void pagesWithoutAWellFormedForm()
    {
        TempWorkDir dir;
        HtmlFormParser parser;
        connect(&parser, &WebReader::replyFinished, &parser, &HtmlFormParser::processReply);
        LogCapture log;

        parser.setUrl(writePage(dir, "nema.html", "<html><body>Nema forme ovdje</body></html>"));
        parser.readForm();
        // A page without a form is still shown, in a window of its own, with its source as the
        // label text.
        QTRY_VERIFY(window("HtmlFormParserPage"));
        QVERIFY(log.contains(QtWarningMsg, "Nije pronadjena forma  -1"));
        QCOMPARE(qobject_cast<QLabel *>(window("HtmlFormParserPage"))->text(), QString("<html><body>Nema forme ovdje</body></html>"));

        // HTML inputs without "/>" are no XML: nothing is shown, the next page is tried again.
        parser.setUrl(writePage(dir, "html.html", "<form action=\"x\"><input id=\"a\" value=\"1\"></form>"));
        parser.readForm();
        QTRY_VERIFY(log.contains(QtDebugMsg, "Neispravan XML dokument, Red: "));
        // The flag has to stay false here, because once a form has been parsed later pages are no
        // longer read for one.
        QVERIFY(!parser.formParsed());

        // A bare <form> holds no inputs; a page without a host posts to the action as written.
        parser.setUrl(writePage(dir, "prazna.html", "<p><form><b>x</b></form>"));
        // The <p> is never closed, so the page as a whole is no XML. Reading succeeds because only
        // the part from <form> to </form> has to be well formed.
        parser.readForm();
        QTRY_VERIFY(parser.formParsed());
        QVERIFY(parser.parameters().isEmpty());
        QCOMPARE(qobject_cast<QFormLayout *>(window("HtmlFormParserForm")->layout())->rowCount(), 1);
        parser.addParameter("b", "2");
        parser.addParameter("a", "1=1");
        parser.addParameter("a", "1");
        // Added as b, a, a: the body comes out sorted by name, and the second value of "a" has
        // replaced "1=1".
        QCOMPARE(parser.postBody(), QByteArray("a=1&b=2"));
        // This form has no action, so the address as written is empty.
        QCOMPARE(parser.postAddress(), QString());
    }

    void testFormShowsFinalReply()
    {
        PythonServer server("network/web_peer.py");
        CashableWebReader reader;
        // The form finds its reader by the registered path, so both objects are registered before
        // the form is given a path.
        Object::registerObject("/test/reader", &reader);
        QObject other;
        Object::registerObject("/test/other", &other);
        LogCapture log;

        WebReaderForm form;
        QCOMPARE(form.objectName(), QString("WebReaderForm"));
        // A plain QObject is registered under this path. It is reported as not found because it is
        // no WebReader; the form keeps the path but has no reader.
        form.setWebreader("/test/other");
        QVERIFY(log.contains(QtCriticalMsg, "WebReaderForm nije pronadjen objekat /test/other"));
        QCOMPARE(form.webreader(), QString("/test/other"));
        QVERIFY(!form.reader());
        form.setWebreader("/test/reader");
        QCOMPARE(form.reader(), static_cast<WebReader *>(&reader));

        form.findChild<QLineEdit *>("address")->setText(url(server, "/a/b"));
        form.findChild<QPushButton *>("get")->click();
        auto *location = form.findChild<QLabel *>("location");
        // The request was for "/a/b", yet the label ends in "/echo": it shows the address the
        // final reply came from. The next check does not wait, so the page text must be set by the
        // time the address is.
        QTRY_VERIFY(location->text().endsWith("/echo"));
        QVERIFY(form.findChild<QLabel *>("html")->text().contains("\"method\": \"GET\""));

        form.findChild<QLineEdit *>("address")->setText(url(server, "/echo"));
        form.findChild<QLineEdit *>("data")->setText("x=č");
        form.findChild<QPushButton *>("post")->click();
        // The label still holds the GET answer until the new reply comes, so the wait is for the
        // POST text.
        QTRY_VERIFY(form.findChild<QLabel *>("html")->text().contains("\"method\": \"POST\""));
    }

    void trackingPostsTheFormBack()
    {
        PythonServer server("network/web_peer.py");
        TrackAndTrace tracker;
        tracker.setTrackingUrl(url(server, "/posiljkainfo/pretraga.aspx"));
        // The code is encoded like the hidden state: "&" does not start a field.
        const QByteArray block = tracker.trackItem("RR12&x=1 č");
        QVERIFY2(block.startsWith("<div class=\"r\">") && block.endsWith("</div>"), block.constData());
        // Cuts the JSON out of the div. The opening tag has 15 characters with ">" at index 14, so
        // the text starts at 15; subtracting 14 + 7 = 21 from the size leaves out that tag and the
        // 6 characters of "</div>".
        const QByteArray json = block.mid(block.indexOf('>') + 1, block.size() - block.indexOf('>') - 7);
        const QJsonObject o = QJsonDocument::fromJson(json).object();
        QCOMPARE(o.value("code").toArray().first().toString(), QString("RR12&x=1 č"));
        // Sent unencoded, the "+" would come back as a blank.
        QCOMPARE(o.value("viewstate").toArray().first().toString(), QString("a+b/c="));
        QCOMPARE(o.value("validation").toArray().first().toString(), QString("ev 1"));
        // The first answer's cookie went with the second request.
        QCOMPARE(o.value("cookie").toString(), QString("ASP.NET_SessionId=s1; path=/"));
        // Both steps post to the same address: the first answer supplies the hidden fields that
        // the second request sends back with the code.
        QCOMPARE(server.lines(2), (QStringList{"POST /posiljkainfo/pretraga.aspx", "POST /posiljkainfo/pretraga.aspx"}));
        QVERIFY(window("TrackAndTraceResult"));

        QCOMPARE(TrackAndTrace::formBody("a+b/c=", "ev", "X"),
                 QByteArray("__LASTFOCUS=&__VIEWSTATE=a%2Bb%2Fc%3D&__EVENTTARGET=&__EVENTARGUMENT=&__EVENTVALIDATION=ev"
                            "&txtPrijemniBroj=X&btnPretraga=Pretraga"));
        // The first field holding the name decides; a missing block is an empty result.
        QCOMPARE(TrackAndTrace::hiddenValue("x__VIEWSTATEGEN\" value=\"g\" __VIEWSTATE\" value=\"v\"", "VIEWSTATE"), QByteArray("g"));
        // The block begins at the first <div> after "Rezultat" and ends with the first closing
        // tag, here that of the inner div.
        QCOMPARE(TrackAndTrace::resultBlock("<div>Rezultat<div>a<div>b</div></div></div>"), QByteArray("<div>a<div>b</div>"));
        tracker.setTrackingUrl(url(server, "/page"));
        QCOMPARE(tracker.trackItem("x"), QByteArray());
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below for the slots
// to be found and run.
QTEST_MAIN(TestWebTools)
#include "tst_webtools.moc"
