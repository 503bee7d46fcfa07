// The Datecs diagnostic window: its time-stamped log of both directions,
// with the device's bytes shown as text and never as markup, attached to
// a plain object and to a Datecs driver at work.
#include "DatecsRig.h"
#include "DatecsW.h"
#include "FixedClock.h"
#include "PacketLog.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolButton>
#include <QtTest>

namespace {

// Something with the two signals the window listens to.
class Traffic : public QObject
{
    Q_OBJECT
signals:
    void received(QByteArray data);
    void sent(QByteArray data);
};

QStringList logLines(DatecsW &w)
{
    QStringList lines;
    auto *log = w.findChild<QPlainTextEdit *>(QStringLiteral("Odgovor"));
    for (QTextBlock b = log->document()->begin(); b.isValid(); b = b.next()) {
        if (!b.text().isEmpty())
            lines << b.text();
    }
    return lines;
}

} // namespace

class TstDatecsWindow : public QObject
{
    Q_OBJECT

private slots:
    void lineText_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("line");
        const QString at = QStringLiteral("<u>10:00:00.000</u>\t");
        QTest::newRow("received") << QByteArray("ACK") << false << at + "ACK";
        QTest::newRow("sent") << QByteArray("S1") << true << at + " >> S1";
        QTest::newRow("empty sent") << QByteArray() << true << at + " >> ";
        QTest::newRow("zero first") << QByteArray("\0abc", 4) << false << at;
        QTest::newRow("zero inside") << QByteArray("ab\0cd", 5) << false << at + "ab";
        QTest::newRow("markup") << QByteArray("<b>x</b> & y") << false << at + "&lt;b&gt;x&lt;/b&gt; &amp; y";
        QTest::newRow("code page byte") << QByteArray("\xe8" "a") << false << at + QChar(0xFFFD) + "a";
        QTest::newRow("utf-8") << QByteArray("\xc4\x8c" "aj") << true << at + " >> " + QChar(0x10C) + "aj";
    }

    void lineText()
    {
        FixedClock clock(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
        QFETCH(QByteArray, packet);
        QFETCH(bool, sent);
        QTEST(PacketLog::line(packet, sent), "line");
    }

    // Markup in a packet shows as its characters, on the packet's own line.
    void logShowsBytesAsText()
    {
        FixedClock clock(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
        DatecsW w;
        Traffic t;
        w.setDevice(&t);
        emit t.received("<i>a</i><p>b & c");
        emit t.sent("\x01+\x04" "P\x05\x03");
        const QStringList lines = logLines(w);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.at(0).endsWith(QStringLiteral("<i>a</i><p>b & c")), qPrintable(lines.at(0)));
        QVERIFY(lines.at(0).startsWith(QStringLiteral("10:00:00.000")));
        QVERIFY(lines.at(1).contains(QStringLiteral(">> \x01+\x04P\x05\x03")));
        auto *log = w.findChild<QPlainTextEdit *>(QStringLiteral("Odgovor"));
        QVERIFY(log->document()->begin().begin().fragment().charFormat().fontUnderline());

        // Attached twice, every packet is logged twice; clearing empties the log.
        w.setDevice(&t);
        emit t.received("x");
        QCOMPARE(logLines(w).size(), 4);
        w.findChild<QToolButton *>(QStringLiteral("toolButton"))->click();
        QVERIFY(logLines(w).isEmpty());
    }

    void enterSelectsTheFieldAndButtonsDoNothing()
    {
        DatecsW w;
        auto *hex = w.findChild<QLineEdit *>(QStringLiteral("komanda"));
        auto *text = w.findChild<QLineEdit *>(QStringLiteral("parametri"));
        hex->setText(QStringLiteral("1B40"));
        text->setText(QStringLiteral("abc"));
        QTest::keyClick(hex, Qt::Key_Return);
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(hex->selectedText(), QStringLiteral("1B40"));
        QCOMPARE(text->selectedText(), QStringLiteral("abc"));
        for (QToolButton *b : w.findChildren<QToolButton *>()) {
            if (b->objectName() != QLatin1String("toolButton"))
                b->click();
        }
        w.Prikazi();
        QVERIFY(logLines(w).isEmpty());

        // A language change keeps the log and the fields.
        w.PaketRX("ostaje");
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&w, &change);
        QCOMPARE(logLines(w).size(), 1);
        QCOMPARE(hex->text(), QStringLiteral("1B40"));
    }

    // On a driver at work each frame written is one line, each chunk read another.
    void attachedToADatecsDriver()
    {
        DatecsRig rig(QStringLiteral("FP700"));
        DatecsW w;
        w.setDevice(rig.fp.data());
        QSignalSpy sent(rig.fp.data(), SIGNAL(sent(QByteArray)));
        QSignalSpy received(rig.fp.data(), SIGNAL(received(QByteArray)));
        rig.fp->xReport();
        QVERIFY(rig.drain());
        QVERIFY(sent.size() > 0);
        const QStringList lines = logLines(w);
        QCOMPARE(lines.size(), sent.size() + received.size());
        QCOMPARE(lines.filter(QStringLiteral(" >> ")).size(), sent.size());
    }
};

QTEST_MAIN(TstDatecsWindow)
#include "tst_datecswindow.moc"
