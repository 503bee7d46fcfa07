// The gateway base, the local and placeholder gateways and the compose form.
#include "AndroidSMS.h"
#include "HilinkSMS.h"
#include "LogCapture.h"
#include "RecordingGateway.h"
#include "SMSGatewayForm.h"
#include "TelenorSMS.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

// Checks what the gateways share through SMSGateway (properties, the answer to a send, the default
// number) and how SMSGatewayForm reflects a gateway bound to it. The form tests register a gateway
// under a path and hand that path to setViewee(), then work the form's own widgets and read back
// its text, count label and enabled state. AndroidSMS and RecordingGateway let a test choose the
// outcome through the text: one containing '!' fails, with whatever follows the last '!' as the
// reason. Results are read without waiting, so signals and form updates must be complete when the
// call or click returns.
class TestSmsGateway : public QObject
{
    Q_OBJECT

    struct Form {
        // Must stay the first member: members are initialised in order of declaration, and the
        // pointers below search this form. The widgets belong to it, and a changed object name or
        // widget type would leave a null pointer here.
        SMSGatewayForm form;
        QLineEdit *number = form.findChild<QLineEdit *>("number");
        QTextEdit *sms = form.findChild<QTextEdit *>("sms");
        QLabel *count = form.findChild<QLabel *>("count");
        QPushButton *send = form.findChild<QPushButton *>("send");
        QPushButton *defaultNumber = form.findChild<QPushButton *>("defaultNumber");
    };

private slots:
    void properties()
    {
        AndroidSMS gateway;
        QCOMPARE(gateway.messageSize(), 160);
        QCOMPARE(gateway.defaultNumber(), QString());
        QSignalSpy sizeSpy(&gateway, &SMSGateway::messageSizeChanged);
        QSignalSpy numberSpy(&gateway, &SMSGateway::defaultNumberChanged);
        // Setting 160 again changes nothing, the first 120 does, the second does not: three calls,
        // one signal carrying 120.
        gateway.setMessageSize(160);
        gateway.setMessageSize(120);
        gateway.setMessageSize(120);
        gateway.setDefaultNumber("069111222");
        gateway.setDefaultNumber("069111222");
        QCOMPARE(sizeSpy.count(), 1);
        QCOMPARE(sizeSpy.first().first().toInt(), 120);
        QCOMPARE(numberSpy.count(), 1);
        // The size is exposed as the property "smsSize", a different name from its getter
        // messageSize().
        QCOMPARE(gateway.property("smsSize").toInt(), 120);
        QCOMPARE(TelenorSMS().messageSize(), 160);
    }

    void localAnswers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no reason") << "Zdravo" << true << "";
        QTest::newRow("one reason") << "Zdravo!nema kredita" << false << "nema kredita";
        QTest::newRow("the last piece") << "a!b!c" << false << "c";
        // The '!' alone decides the failure; the reason after it may be empty.
        QTest::newRow("ends in !") << "Zdravo!" << false << "";
        QTest::newRow("begins with !") << "!kvar" << false << "kvar";
    }
    void localAnswers()
    {
        QFETCH(QString, text);
        QFETCH(bool, sent);
        QFETCH(QString, reason);
        AndroidSMS gateway;
        // An old reason is planted so that a failure has to replace it, even with an empty one as
        // in the row "ends in !".
        gateway.setLastError("staro");
        QSignalSpy sentSpy(&gateway, &SMSGateway::messageSent);
        QSignalSpy failedSpy(&gateway, &SMSGateway::messageFailed);
        // The number is empty in every row, so the result depends on the text alone.
        QCOMPARE(gateway.sendMessage("", text), sent);
        QCOMPARE(sentSpy.count(), sent ? 1 : 0);
        QCOMPARE(failedSpy.count(), sent ? 0 : 1);
        if (!sent)
            QCOMPARE(gateway.lastError(), reason);
    }

    // The placeholders fail with a reason and the failure signal.
    void placeholdersFail()
    {
        HilinkSMS hilink;
        TelenorSMS telenor;
        for (SMSGateway *gateway : QList<SMSGateway *>{&hilink, &telenor}) {
            // Made anew for each gateway, so each must give its own single signal.
            QSignalSpy failedSpy(gateway, &SMSGateway::messageFailed);
            QVERIFY(!gateway->sendMessage("069", "x"));
            QCOMPARE(failedSpy.count(), 1);
            QVERIFY(gateway->lastError().contains(gateway->metaObject()->className()));
        }
    }

    void defaultMessage()
    {
        RecordingGateway gateway;
        gateway.setObjectName("gw");
        LogCapture log;
        QSignalSpy failedSpy(&gateway, &SMSGateway::messageFailed);
        // Without a default number the attempt ends before sendMessage(): nothing is recorded and
        // no failure signal is given, only a log line.
        gateway.sendDefaultMessage("a");
        QVERIFY(gateway.calls.isEmpty());
        QCOMPARE(failedSpy.count(), 0);
        QVERIFY(log.contains(QtCriticalMsg, "Nije postavljen podrazumjevani broj za sms"));

        gateway.setDefaultNumber("069111222");
        // With a number set, the text goes out unchanged; "!kvar" makes the gateway fail, which
        // gives both the signal and a log line.
        gateway.sendDefaultMessage("a!kvar");
        QCOMPARE(gateway.calls, (QList<QStringList>{{"069111222", "a!kvar"}}));
        QCOMPARE(failedSpy.count(), 1);
        QVERIFY(log.contains(QtCriticalMsg, "Greska slanja SMS-a"));
    }

    void formBinding()
    {
        Form f;
        QVERIFY(!f.form.isEnabled());
        QCOMPARE(f.count->text(), QString("0/0"));
        QVERIFY(f.sms->toPlainText().contains("Nije dodijeljen SMS Gateway"));

        LogCapture log;
        f.form.setViewee("/test/nothing");
        QVERIFY(!f.form.isEnabled());

        AndroidSMS gateway;
        // Size and number are set before binding, so the form has to read the present values and
        // cannot rely on change signals alone.
        gateway.setMessageSize(120);
        gateway.setDefaultNumber("069111222");
        Object::registerObject("/test/sms", &gateway);
        f.form.setViewee("/test/sms");
        QVERIFY(f.form.isEnabled());
        QCOMPARE(f.sms->toPlainText(), QString());
        QCOMPARE(f.count->text(), QString("0/120"));
        QCOMPARE(f.number->text(), QString("069111222"));

        // Text over the limit is neither cut nor refused by the form; the label simply shows 171
        // of 120.
        f.sms->setPlainText(QString(171, 'x'));
        QCOMPARE(f.count->text(), QString("171/120"));
        // A change in the bound gateway reaches the number field by itself, while a number typed
        // by hand is replaced here only when the button is clicked.
        gateway.setDefaultNumber("067000111");
        QCOMPARE(f.number->text(), QString("067000111"));
        f.number->setText("123");
        f.defaultNumber->click();
        QCOMPARE(f.number->text(), QString("067000111"));
    }

    void formSending()
    {
        Form f;
        RecordingGateway gateway;
        gateway.setDefaultNumber("069111222");
        Object::registerObject("/test/recording", &gateway);
        f.form.setViewee("/test/recording");

        f.send->click(); // empty text: nothing happens
        QVERIFY(gateway.calls.isEmpty());
        QVERIFY(f.form.isEnabled());

        // Blanks count as text, unlike an empty field, and are sent untrimmed.
        f.sms->setPlainText("   ");
        f.send->click();
        QCOMPARE(gateway.calls, (QList<QStringList>{{"069111222", "   "}}));
        QCOMPARE(f.sms->toPlainText(), QString());
        // Changing the text also rewrites the count label, as formBinding() shows, so the status
        // has to be set after the field is cleared or "0/..." would replace it.
        QCOMPARE(f.count->text(), QString("Poruka poslata"));
        QVERIFY(f.form.isEnabled());

        f.sms->setPlainText("Ne ide!kvar");
        f.send->click();
        QCOMPARE(f.count->text(), QString("Greska slanja poruke..."));
        // After a failure the text stays in the field, so it can be sent again without retyping.
        QCOMPARE(f.sms->toPlainText(), QString("Ne ide!kvar"));
        QVERIFY(f.form.isEnabled());
    }

    // A form bound to a placeholder becomes usable again after its failure.
    void formWithPlaceholder()
    {
        Form f;
        HilinkSMS gateway;
        Object::registerObject("/test/hilink", &gateway);
        f.form.setViewee("/test/hilink");
        f.sms->setPlainText("x");
        f.send->click();
        QVERIFY(f.form.isEnabled());
        QCOMPARE(f.count->text(), QString("Greska slanja poruke..."));
    }

    void formRefusesOtherClasses()
    {
        Form f;
        // This path does lead to an object, unlike "/test/nothing" in formBinding(), so the
        // refusal has to come from the object's class.
        QObject other;
        Object::registerObject("/test/other", &other);
        LogCapture log;
        f.form.setViewee("/test/other");
        QVERIFY(!f.form.isEnabled());
        // The refused object must not be kept as the form's gateway either.
        QVERIFY(f.form.gateway() == nullptr);
    }
};

// The form tests create widgets, which need the application object that QTEST_MAIN sets up before
// the first test.
QTEST_MAIN(TestSmsGateway)
#include "tst_smsgateway.moc"
