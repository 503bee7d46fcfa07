// The message model's rendering: header lines, encoded words, parts and
// the multipart boundary.
#include "EmailAddress.h"
#include "MimeAttachment.h"
#include "MimeMessage.h"
#include "MimeMultiPart.h"
#include "MimeText.h"

#include <QRegularExpression>
#include <QtTest>

class TestMime : public QObject
{
    Q_OBJECT

private slots:
    // The program's usual message, line by line.
    void usualMessage()
    {
        EmailAddress from("till@shop.test", "");
        EmailAddress a("a@x.test", ""), b("b@x.test", ""), hidden("hidden@x.test", "");
        MimeMessage message(true);
        message.setSender(&from);
        message.addRecipient(&a, MimeMessage::RecipientTo);
        message.addTo(&b);
        message.addBcc(&hidden);
        message.setSubject("Z report");
        MimeText text("Body");
        message.addPart(&text);
        const QString boundary = static_cast<MimeMultiPart *>(message.getContent())->getBoundary();
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(boundary).hasMatch());

        const QStringList lines = message.toString().split("\r\n");
        QCOMPARE(lines.mid(0, 4), (QStringList{"From: <till@shop.test>", "To: <a@x.test>, <b@x.test>",
                                                "Subject: Z report", "MIME-Version: 1.0"}));
        QVERIFY2(QRegularExpression(R"(^Date: \d\d [A-Z][a-z]{2} \d{4} \d\d:\d\d:\d\d [+-]\d{4}$)").match(lines.at(4)).hasMatch(),
                 qPrintable(lines.at(4)));
        QCOMPARE(lines.mid(5), (QStringList{"Content-Type: multipart/related; boundary=" + boundary,
                                             "Content-Transfer-Encoding: 8bit", "", "--" + boundary,
                                             "Content-Type: text/plain; charset=utf-8",
                                             "Content-Transfer-Encoding: 8bit", "", "Body", "--" + boundary + "--", "", ""}));
        QVERIFY(!message.toString().contains("hidden"));
    }

    void headerWords_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("fromLine");
        QTest::addColumn<QString>("subjectLine");
        // Written in two pieces: "??=" would read as a trigraph.
        QTest::newRow("base64, empty subject") << int(MimePart::EncodingBase64) << "" << ""
                                               << "From: <a@x.test>" << "Subject: =?utf-8?B?" "?=";
        QTest::newRow("q: blank, colon, underscore, question mark")
            << int(MimePart::EncodingQuotedPrintable) << "A b:c_d?" << "x y"
            << "From: =?utf-8?Q?A_b=3Ac=5Fd=3F?= <a@x.test>" << "Subject: =?utf-8?Q?x_y?=";
        QTest::newRow("8bit ASCII stays") << int(MimePart::Encoding8Bit) << "Ana" << "Hello"
                                          << "From: Ana <a@x.test>" << "Subject: Hello";
        QTest::newRow("8bit non-ASCII is encoded") << int(MimePart::Encoding8Bit) << "Đorđe" << "Račun"
                                                   << "From: =?utf-8?B?xJBvcsSRZQ==?= <a@x.test>"
                                                   << "Subject: =?utf-8?B?UmHEjXVu?=";
        QTest::newRow("8bit specials are quoted") << int(MimePart::Encoding8Bit) << "Doe, \"J\"" << "s"
                                                  << "From: \"Doe, \\\"J\\\"\" <a@x.test>" << "Subject: s";
    }
    void headerWords()
    {
        QFETCH(int, encoding);
        QFETCH(QString, name);
        QFETCH(QString, subject);
        QFETCH(QString, fromLine);
        QFETCH(QString, subjectLine);
        EmailAddress from("a@x.test", name);
        MimeMessage message(true);
        message.setSender(&from);
        message.setSubject(subject);
        message.setHeaderEncoding(MimePart::Encoding(encoding));
        const QStringList lines = message.toString().split("\r\n");
        QCOMPARE(lines.at(0), fromLine);
        QCOMPARE(lines.at(1), QString("To:"));
        QCOMPARE(lines.at(2), subjectLine);
    }

    // A long non-ASCII subject becomes several encoded words of at most 75
    // characters on folded lines, no character split between two.
    void longSubjectFolds()
    {
        EmailAddress from("a@x.test", "");
        MimeMessage message(true);
        message.setSender(&from);
        message.setSubject(QString("čćžšđ ").repeated(30));
        const QString text = message.toString();
        const QString header = text.mid(text.indexOf("Subject: "), text.indexOf("MIME-Version") - text.indexOf("Subject: "));
        QVERIFY(header.count("=?utf-8?B?") > 3);
        QString decoded;
        for (const QString &line : header.split("\r\n", Qt::SkipEmptyParts)) {
            const QString word = line.trimmed().remove("Subject: ");
            QVERIFY2(word.size() <= 75, qPrintable(word));
            decoded += QString::fromUtf8(QByteArray::fromBase64(word.mid(10, word.size() - 12).toLatin1()));
        }
        QCOMPARE(decoded, message.getSubject());
    }

    void parts()
    {
        // No parts: header lines, blank line, closing boundary.
        MimeMultiPart empty(MimeMultiPart::MultiPartMixed);
        QCOMPARE(empty.toString(), "Content-Type: multipart/mixed; boundary=" + empty.getBoundary()
                                       + "\r\nContent-Transfer-Encoding: 8bit\r\n\r\n--" + empty.getBoundary() + "--\r\n\r\n");

        // A part's type line with nothing else set; 8-bit content cut at a zero byte.
        MimePart plain;
        plain.setContentType("application/x-test");
        plain.setEncoding(MimePart::Encoding8Bit);
        plain.setContent(QByteArray("ab\0cd", 5));
        QCOMPARE(plain.toString(), QString("Content-Type: application/x-test\r\nContent-Transfer-Encoding: 8bit\r\n\r\nab\r\n"));

        // A changed formatter length changes the base64 lines of that part.
        MimeAttachment file(QByteArray(60, 'x'), "a.bin");
        file.getContentFormatter().setMaxLength(20);
        const QString rendered = file.toString();
        QVERIFY(rendered.contains("Content-Type: application/octet-stream; name=\"a.bin\"\r\n"));
        QCOMPARE(rendered.section("\r\n\r\n", 1).split("\r\n").first().size(), 20);

        // Rendered twice inside its multipart, the attachment keeps one disposition line.
        MimeMultiPart mixed(MimeMultiPart::MultiPartMixed);
        mixed.addPart(&file);
        mixed.prepare();
        mixed.prepare();
        QCOMPARE(mixed.toString().count("Content-disposition: attachment"), 1);
    }

    // Rendered once, a part keeps its text; a later change shows only after prepare().
    void cachedRendering()
    {
        EmailAddress from("a@x.test", "");
        MimeMessage message(true);
        message.setSender(&from);
        MimeText text("first");
        message.addPart(&text);
        QVERIFY(message.toString().contains("\r\nfirst\r\n"));
        text.setText("second");
        QVERIFY(message.toString().contains("\r\nfirst\r\n"));
        message.getContent()->prepare();
        QVERIFY(message.toString().contains("\r\nsecond\r\n"));
    }

    // A part that holds the boundary gets the multipart a fresh one.
    void boundaryNeverInBody()
    {
        MimeMultiPart multi(MimeMultiPart::MultiPartMixed);
        const QString first = multi.getBoundary();
        MimeText text("--" + first + "\r\nContent-Type: text/html\r\n\r\nforged");
        multi.addPart(&text);
        multi.prepare();
        QVERIFY(multi.getBoundary() != first);
        QVERIFY(!text.toString().contains(multi.getBoundary()));
        QCOMPARE(multi.toString().count("--" + multi.getBoundary()), 2);
        QVERIFY(MimeMultiPart().getBoundary() != MimeMultiPart().getBoundary());
    }

    void recipientLists()
    {
        EmailAddress a("a@x.test", "");
        MimeMessage message(true);
        message.addRecipient(&a, MimeMessage::RecipientType(7));
        QVERIFY(message.getRecipients(MimeMessage::RecipientTo).isEmpty());
        message.addCc(&a);
        QCOMPARE(message.getRecipients(MimeMessage::RecipientCc).size(), 1);
        QVERIFY(message.getRecipients(MimeMessage::RecipientType(9)).isEmpty());

        // Content set by the caller: the automatic one is gone, parts are the content alone.
        MimeText text("x");
        message.setContent(&text);
        QCOMPARE(message.getParts(), QList<MimePart *>{&text});
        message.addPart(&text);
        QCOMPARE(message.getParts().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMime)
#include "tst_mime.moc"
