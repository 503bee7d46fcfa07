// The program's Serbian, installed as a start installs it: texts written in
// English in the sources (the table administration, Qt's own buttons, the
// placeholder titles of forms) read in Serbian in the real widgets, and
// both catalogues, Latin and Cyrillic, carry them.
#include "AdminRight.h"
#include "AppResources.h"
#include "AppTranslation.h"
#include "Baza.h"
#include "DbFixture.h"
#include "FiscalPrinterTaxForm.h"
#include "ModalHelper.h"
#include "ModelSelectDialog.h"
#include "RecordEditForm.h"
#include "TableAdministrationForm.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRelationalTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QTranslator>
#include <QtTest>

class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initAppResources();
        QLocale::setDefault(QLocale(QStringLiteral("sr-Latn-ME")));
        QVERIFY(installAppTranslation(qApp, QStringLiteral("sr-Latn-ME")));
    }

    // Both catalogues: the Latin of Montenegro and the Cyrillic of Serbia.
    void bothCatalogues_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("latin");
        QTest::addColumn<QString>("cyrillic");
        QTest::newRow("delete question") << "RecordEditForm" << "Delete record?" << "Obrisati zapis?" << "Обрисати запис?";
        QTest::newRow("administration tab") << "TableAdministrationForm" << "General" << "Opšte" << "Опште";
        QTest::newRow("yes") << "QPlatformTheme" << "&Yes" << "&Da" << "&Да";
        QTest::newRow("no") << "QPlatformTheme" << "&No" << "&Ne" << "&Не";
        QTest::newRow("search") << "GenericWidget" << "Search..." << "Pretraga…" << "Претрага…";
        QTest::newRow("close") << "ObjectExplorer" << "Close" << "Zatvori" << "Затвори";
        QTest::newRow("update job") << "UpdateRun" << "Application update" << "Ažuriranje aplikacije" << "Ажурирање апликације";
        QTest::newRow("form title") << "FiscalPrinterTaxForm" << "Form" << "Mapiranje poreza" << "Мапирање пореза";
        QTest::newRow("dialog title") << "DBConfigForm" << "Dialog" << "Podešavanje baze podataka" << "Подешавање базе података";
    }

    void bothCatalogues()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, latin);
        QFETCH(QString, cyrillic);
        QTranslator montenegro;
        QVERIFY(montenegro.load(QStringLiteral(":/translation/sr-Latn-ME.qm")));
        QTranslator serbia;
        QVERIFY(serbia.load(QStringLiteral(":/translation/sr-Cyrl-RS.qm")));
        QCOMPARE(montenegro.translate(qPrintable(context), qPrintable(source)), latin);
        QCOMPARE(serbia.translate(qPrintable(context), qPrintable(source)), cyrillic);
    }

    // The table administration: its tabs, and the question before a row is
    // deleted with its two buttons.
    void tableAdministration()
    {
        // An administrator's window.
        AdminRight::setGranted(true);
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(QSqlQuery(db.db()).exec("INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'PDV 21%', 21, 0)"));
        TableAdministrationForm form;
        form.setTableName(QStringLiteral("tax"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Porezi"));
        QCOMPARE(form.tabWidget()->tabText(0), QStringLiteral("Opšte"));
        form.recordEditForm()->setCurrentRow(form.model()->index(0, 0));

        QString title;
        QStringList buttons;
        ModalHelper::onNextModal([&](QWidget *dialog) {
            title = dialog->windowTitle();
            auto *box = qobject_cast<QMessageBox *>(dialog);
            QVERIFY(box);
            for (QAbstractButton *button : box->buttons())
                buttons << button->text();
            box->findChild<QAbstractButton *>(QStringLiteral("cancel"))->click();
        });
        form.recordEditForm()->findChild<QPushButton *>(QStringLiteral("remove"))->click();
        QCOMPARE(title, QStringLiteral("Obrisati zapis?"));
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Obriši", "Odustani"}));
        QCOMPARE(form.model()->rowCount(), 1);
    }

    // Qt's own buttons: the Yes and No of the question before the database
    // is dropped, the OK and Cancel of the look-up dialogs.
    void standardButtons()
    {
        QMessageBox question(QMessageBox::Warning, QStringLiteral("Baza"), QStringLiteral("?"),
                             QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(question.button(QMessageBox::Yes)->text(), QStringLiteral("&Da"));
        QCOMPARE(question.button(QMessageBox::No)->text(), QStringLiteral("&Ne"));
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("U redu"));
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Odustani"));
    }

    // Forms whose designed title is a placeholder say what they are.
    void windowTitles()
    {
        FiscalPrinterTaxForm taxes;
        QCOMPARE(taxes.windowTitle(), QStringLiteral("Mapiranje poreza"));
        ModelSelectDialog choice;
        QCOMPARE(choice.windowTitle(), QStringLiteral("Izbor"));
    }
};

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
