// The reference-document dialog: the kinds offered per country, showing
// and writing a relation, the amount check, the 64-bit date stamp, the
// number patterns and the verification links it reads.
#include "DocumentGraph.h"
#include "DocumentGraphEdit.h"
#include "LogCapture.h"
#include "NumpadLineEdit.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

// The country comes from the default locale, so tests that depend on it set the locale first and
// build the dialog afterwards.
class TestDocumentGraphEdit : public QObject
{
    Q_OBJECT

private slots:
    // The default locale is shared by the whole process. Resetting it after each test keeps one
    // test's country from reaching the next, even when a comparison fails halfway.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void kindsByCountry()
    {
        QLocale::setDefault(QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Montenegro));
        DocumentGraphEdit montenegro;
        // The order matters as much as the content, because other tests select kinds by their
        // index in this list.
        QCOMPARE(montenegro.layerKeys(), (QStringList{"corrective", "advance"}));
        QCOMPARE(montenegro.findChild<QLabel *>(QStringLiteral("nameLabel"))->text(),
                 QStringLiteral("IKOF referentnog računa"));

        QLocale::setDefault(QLocale(QLocale::Serbian, QLocale::CyrillicScript, QLocale::Serbia));
        DocumentGraphEdit serbia;
        QCOMPARE(serbia.layerKeys(),
                 (QStringList{"advance-date", "duplicate", "comment", "corrective", "advance", "buyer-option"}));
        auto *combo = serbia.findChild<QComboBox *>(QStringLiteral("layerCombo"));
        // Index 5 is "buyer-option", the last key in the list above; index 3, used further down,
        // is "corrective".
        combo->setCurrentIndex(5);
        const QString tip = serbia.findChild<QLineEdit *>(QStringLiteral("nameEdit"))->toolTip();
        // The first entry is preceded by an empty line and 21 spaces of indentation, which is
        // checked exactly.
        QVERIFY(tip.startsWith(QStringLiteral("Unijeti polje u formatu šifra:broj\n\n") + QString(21, ' ')
                               + QStringLiteral("20:Број СНПДВ\n")));
        QVERIFY(tip.endsWith(QStringLiteral("\n") + QString(21, ' ')));
        combo->setCurrentIndex(3);
        QCOMPARE(serbia.findChild<QLabel *>(QStringLiteral("nameLabel"))->text(),
                 QStringLiteral("Broj referentnog računa"));
    }

    void editAndAccept()
    {
        QLocale::setDefault(QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Montenegro));
        DocumentGraph graph;
        graph.setParentId(5);
        graph.setChildId(3);
        graph.setLayer(QStringLiteral("advance"));
        graph.setName(QStringLiteral("IKOF-A"));
        graph.setWeight(40);
        // After 2038: beyond a 32-bit count of seconds.
        const QDateTime late(QDate(2040, 5, 1), QTime(12, 0));
        // About 2.22 billion seconds, while a signed 32-bit count ends at 2147483647. Passing
        // through an int anywhere would change the date.
        graph.setValue(QStringLiteral("version"), late.toSecsSinceEpoch());
        DocumentGraphEdit dialog;
        dialog.setDocumentGraph(&graph);
        // "advance" is the second of the two kinds offered for Montenegro.
        QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("layerCombo"))->currentIndex(), 1);
        QCOMPARE(dialog.findChild<NumpadLineEdit *>(QStringLiteral("weightEdit"))->text(), QStringLiteral("40.00"));
        QCOMPARE(dialog.findChild<QDateTimeEdit *>(QStringLiteral("versionDate"))->dateTime(), late);

        // A decimal comma is no number here: nothing is written.
        auto *weight = dialog.findChild<NumpadLineEdit *>(QStringLiteral("weightEdit"));
        weight->setText(QStringLiteral("12,5"));
        LogCapture log;
        dialog.accept();
        QVERIFY(log.contains(QtCriticalMsg, QStringLiteral("Greška konverzije 12,5 u broj")));
        // accept() returned without closing the dialog, and the relation keeps its weight of 40,
        // so a refused entry leaves nothing half written.
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(graph.weight(), 40.0);

        // The same dialog is corrected and accepted again, as a user would do after the error.
        weight->setText(QStringLiteral("12.5"));
        dialog.findChild<QLineEdit *>(QStringLiteral("nameEdit"))->clear();
        dialog.findChild<QComboBox *>(QStringLiteral("layerCombo"))->setCurrentIndex(0);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(graph.weight(), 12.5);
        QCOMPARE(graph.layer(), QStringLiteral("corrective"));
        // An emptied name is written back as null, not as an empty string.
        QVERIFY(graph.value(QStringLiteral("name")).isNull());
        // The date was not touched, so its trip through the date editor must return the same
        // second.
        QCOMPARE(graph.value(QStringLiteral("version")).toLongLong(), late.toSecsSinceEpoch());
        QCOMPARE(graph.childId(), 3);

        // A stored kind that is not offered shows no kind and stays on OK.
        graph.setLayer(QStringLiteral("comment"));
        DocumentGraphEdit again;
        again.setDocumentGraph(&graph);
        // -1 means no selection. The label still follows the stored kind, and accept() must not
        // replace that kind with the first one offered.
        QCOMPARE(again.findChild<QComboBox *>(QStringLiteral("layerCombo"))->currentIndex(), -1);
        QCOMPARE(again.findChild<QLabel *>(QStringLiteral("nameLabel"))->text(), QStringLiteral("Opis"));
        again.accept();
        QCOMPARE(graph.layer(), QStringLiteral("comment"));
    }

    // Parts the user leaves out become "%", so the pattern has the four parts store, number, year
    // and a last one. One part is taken as the number, two as number and year, three as store,
    // number and year. Text that already contains "%" is passed on untouched.
    void numberPatterns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("number") << "15" << "%/15/%/%";
        QTest::newRow("number and year") << "15/2022" << "%/15/2022/%";
        QTest::newRow("store, number, year") << "ab12/15/2022" << "ab12/15/2022/%";
        QTest::newRow("all four") << "ab12/15/2022/cd34" << "ab12/15/2022/cd34";
        QTest::newRow("own pattern") << "%15%" << "%15%";
    }
    void numberPatterns()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QCOMPARE(DocumentGraphEdit::numberPattern(text), pattern);
    }

    // An empty iic marks a link that must be refused. In the verify links on the tax portal the
    // parameters stand after "#", so they belong to the fragment of the URL and not to its query.
    void verificationLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("iic");
        QTest::addColumn<QDateTime>("created");
        // The offset is part of the text, so the moment does not depend on the time zone of the
        // machine.
        const QDateTime when = QDateTime::fromString(QStringLiteral("2026-01-10T10:20:30+01:00"), Qt::ISODate);
        QTest::newRow("plain") << "https://mapr.tax.gov.me/ic/#/verify?iic=ABC&tin=123&crtd=2026-01-10T10:20:30+01:00"
                               << "ABC" << when;
        // %3A stands for ":" and %2B for "+". A plus sign decoded as a space would spoil the
        // offset and with it the time.
        QTest::newRow("percent-encoded, any order")
            << "https://mapr.tax.gov.me/ic/#/verify?crtd=2026-01-10T10%3A20%3A30%2B01%3A00&tin=1&iic=ABC" << "ABC" << when;
        // Refused although both parameters are present, because the link cannot be split at a
        // single question mark.
        QTest::newRow("two question marks") << "https://x/?a=1?iic=ABC&crtd=2026-01-10T10:20:30+01:00" << QString()
                                            << QDateTime();
        QTest::newRow("no creation time") << "https://x/verify?iic=ABC" << QString() << QDateTime();
    }
    void verificationLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, iic);
        QFETCH(QDateTime, created);
        QString code;
        QDateTime time;
        // Both outputs start out empty and are compared after a refusal as well, so a refused link
        // must not leave a code or a time behind.
        QCOMPARE(DocumentGraphEdit::parseVerificationLink(link, &code, &time), !iic.isEmpty());
        QCOMPARE(code, iic);
        QCOMPARE(time, created);
    }

    void searchesNeedThePortalFiscalizer()
    {
        DocumentGraphEdit dialog;
        LogCapture log;
        dialog.searchEFI(QStringLiteral("ABC"), QDateTime::currentDateTime());
        dialog.searchFiscal(QJsonObject{{"number", "%/1/%/%"}});
        // Without that fiscalizer each of the two searches logs one error and returns, which makes
        // two.
        QCOMPARE(log.count(QtCriticalMsg, QStringLiteral("Nije pronadjen vostrana fiscalizer")), 2);
    }
};

QTEST_MAIN(TestDocumentGraphEdit)
#include "tst_documentgraphedit.moc"
