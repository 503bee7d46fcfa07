// A tax exemption at the till as the program composes it. On the "pos"
// till the current fiscalizer is its FP700 fiscal printer, which has no tax
// group for an exempt sale: Ctrl+T, the document's exemption and a document
// type that carries one set nothing, the sales screen says why, and the
// printer refuses a document that carries an exemption all the same until
// the document type is chosen again. On
// the "pos_me" till, which fiscalizes electronically, each of them sets the
// exemption and the sale is charged net. PELKARI_EXEMPT_SCENARIO names the
// till ("pos" when unset; CMakeLists.txt runs both).
#include "AppResources.h"
#include "Cashier.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "DocumentType.h"
#include "DocumentTypeModel.h"
#include "Fiscalizer.h"
#include "InstalledTill.h"
#include "NumpadLineEdit.h"
#include "Object.h"
#include "PaymentTypeModel.h"
#include "PaymentsForm.h"
#include "ProgramShutdown.h"
#include "Retail.h"
#include "RetailForm.h"
#include "TempWorkDir.h"
#include "TimeSource.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

const char *const refusal = "Oslobađanje od PDV-a nije moguće na fiskalnom štampaču";

QAction *typeAction(Retail *screen, const QString &name)
{
    QMenu *menu = screen->form()->documentType->menu();
    for (QAction *action : menu ? menu->actions() : QList<QAction *>()) {
        if (action->text() == name)
            return action;
    }
    return nullptr;
}

} // namespace

class TestExemptSale : public QObject
{
    Q_OBJECT

public:
    explicit TestExemptSale(const QString &scenario)
        : m_scenario(scenario)
        , m_printer(scenario == QLatin1String("pos"))
    {
    }

private:
    QString m_scenario;
    bool m_printer;
    TempWorkDir m_dir;
    QString m_file;
    Retail *m_screen = nullptr;
    QString m_exempt; // the scenario's exemption, by id

    QStringList sql(const QString &query) const { return InstalledTill::rows(m_file, query); }
    QString documentId() const { return QString::number(m_screen->document()->id()); }

    // Triggers the action as the cashier does; the exemption list, when one
    // shows, gets its first reason. Whether a list showed.
    bool pickFirstReason(QAction *action)
    {
        bool shown = false;
        Cashier cashier;
        cashier.then(QStringLiteral("ModelSelectDialog"), [&shown](QDialog *dialog) {
            shown = true;
            auto *list = dialog->findChild<QListView *>();
            list->selectionModel()->select(list->model()->index(0, list->modelColumn()),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        action->trigger();
        return shown;
    }

    // The exemption of the document and of its lines, as stored.
    QStringList stored() const
    {
        return sql("SELECT 'document', COALESCE(tax_exempt_id, 0) FROM document WHERE id = " + documentId()
                   + " UNION ALL SELECT 'line', COALESCE(tax_exempt_id, 0) FROM document_item WHERE document_id = "
                   + documentId() + ";");
    }

private slots:
    void initTestCase()
    {
        // Midday: the till's morning pull (6 to 10 o'clock) would ask first.
        TimeSource::setNow(QDateTime(QDate::currentDate(), QTime(12, 0)));
        initAppResources();
        // A Montenegrin till: the document's exemption is offered there.
        QLocale::setDefault(QLocale(QStringLiteral("sr_Latn_ME")));
        m_file = m_dir.filePath(QStringLiteral("pelkari.sqlite"));
        QVERIFY(InstalledTill::install(m_file, m_scenario, InstalledTill::offline()));
        QVERIFY(InstalledTill::addRows(m_file, InstalledTill::readmeRows));
        const QString error = InstalledTill::start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_screen = qobject_cast<Retail *>(Object::findObject(QStringLiteral("/gui/tab/1h/1retail")));
        QVERIFY(m_screen && m_screen->document());
        m_screen->setUserConfirm(false);
        QVERIFY(Fiscalizer::instance());
        QCOMPARE(Fiscalizer::instance()->inherits("FiscalPrinter"), m_printer);
        const QStringList exempt = sql(QStringLiteral("SELECT id FROM tax_exempt WHERE code = 'VAT_CL30';"));
        QCOMPARE(exempt.size(), 1);
        m_exempt = exempt.first();
        // Two coffees at 1.50 with 21 % in them.
        m_screen->form()->searchString->setText(QStringLiteral("2*1001"));
        QTest::keyClick(m_screen->form()->searchString, Qt::Key_Return);
        QCOMPARE(m_screen->document()->documentItemModel()->rowCount(), 1);
        QCOMPARE(QString::number(m_screen->document()->total(), 'f', 2), QStringLiteral("3.00"));
    }

    // Ctrl+T on the selected line: the printer till opens no list, leaves
    // the line as it was and says why; the e-fiscal till sets the chosen
    // reason and charges the line net.
    void lineExemption()
    {
        QAction *ctrlT = nullptr;
        for (QAction *action : m_screen->form()->itemsTable->actions()) {
            if (action->shortcut() == QKeySequence(QStringLiteral("Ctrl+T")))
                ctrlT = action;
        }
        QVERIFY(ctrlT);
        m_screen->form()->itemsTable->selectRow(0);
        const bool listed = pickFirstReason(ctrlT);
        DocumentItem *line = m_screen->document()->documentItemModel()->at(0);
        if (m_printer) {
            QVERIFY(!listed);
            QCOMPARE(m_screen->lastError(), QString::fromUtf8(refusal) + QStringLiteral(", stavke nisu izmijenjene"));
            QCOMPARE(m_screen->form()->lastError->text(), m_screen->lastError());
            QCOMPARE(line->taxExemptId(), 0);
            QCOMPARE(QString::number(m_screen->document()->total(), 'f', 2), QStringLiteral("3.00"));
            QCOMPARE(stored(), (QStringList{"document|0", "line|0"}));
        } else {
            QVERIFY(listed);
            QCOMPARE(QString::number(line->taxExemptId()), m_exempt);
            QCOMPARE(QString::number(m_screen->document()->total(), 'f', 2), QStringLiteral("2.48"));
            QCOMPARE(stored(), (QStringList{"document|0", "line|" + m_exempt}));
        }
    }

    // The document's exemption from its field's action: refused on the
    // printer till, set on the document and its lines on the other.
    void documentExemption()
    {
        auto *action = m_screen->findChild<QAction *>(QStringLiteral("taxExemptAction"));
        QVERIFY(action);
        const bool listed = pickFirstReason(action);
        if (m_printer) {
            QVERIFY(!listed);
            QCOMPARE(m_screen->lastError(), QString::fromUtf8(refusal) + QStringLiteral(", dokument nije izmijenjen"));
            QCOMPARE(m_screen->document()->taxExemptId(), 0);
            QVERIFY(m_screen->form()->exempt->isHidden());
            QCOMPARE(stored(), (QStringList{"document|0", "line|0"}));
        } else {
            QVERIFY(listed);
            QCOMPARE(QString::number(m_screen->document()->taxExemptId()), m_exempt);
            QVERIFY(!m_screen->form()->exempt->isHidden());
            QCOMPARE(stored(), (QStringList{"document|" + m_exempt, "line|" + m_exempt}));
            // Cleared again for the type below.
            m_screen->findChild<QAction *>(QStringLiteral("clearTaxExemptAction"))->trigger();
            QCOMPARE(stored(), (QStringList{"document|0", "line|0"}));
        }
    }

    // "RAČUN BEZ PDV-A" carries the exemption: the printer till refuses the
    // type as it refuses Ctrl+T (the sale keeps its type and note, and no
    // exemption wording is stored with a sale charged with tax); the
    // e-fiscal till takes the type with its exemption and note.
    void typeWithExemption()
    {
        QAction *type = typeAction(m_screen, QString::fromUtf8("RAČUN BEZ PDV-A"));
        QVERIFY(type);
        type->trigger();
        const QString typeAndNote = "SELECT type_id, COALESCE(note, '') FROM document WHERE id = " + documentId() + ";";
        if (m_printer) {
            QCOMPARE(m_screen->document()->typeId(), 1);
            QCOMPARE(m_screen->document()->note(), QString());
            QCOMPARE(m_screen->lastError(), QString::fromUtf8(refusal)
                                                + QString::fromUtf8(", vrsta dokumenta RAČUN BEZ PDV-A nije odabrana"));
            QCOMPARE(m_screen->form()->lastError->text(), m_screen->lastError());
            QCOMPARE(sql(typeAndNote), QStringList{"1|"});
            QCOMPARE(stored(), (QStringList{"document|0", "line|0"}));
            QCOMPARE(QString::number(m_screen->document()->total(), 'f', 2), QStringLiteral("3.00"));
        } else {
            QCOMPARE(m_screen->document()->typeId(), 2);
            QVERIFY2(sql(typeAndNote).value(0).startsWith("2|Kupac je na osnovu cl. 25"),
                     qPrintable(sql(typeAndNote).join(',')));
            QCOMPARE(stored(), (QStringList{"document|" + m_exempt, "line|" + m_exempt}));
            QCOMPARE(QString::number(m_screen->document()->total(), 'f', 2), QStringLiteral("2.48"));
        }
        typeAction(m_screen, QString::fromUtf8("RAČUN"))->trigger();
        QCOMPARE(m_screen->document()->typeId(), 1);
        QCOMPARE(sql(typeAndNote), QStringList{"1|"});
    }

    // A type that never reaches the printer (an estimate) takes the
    // document's exemption on both tills; the fiscal type chosen again
    // clears it.
    void nonFiscalTypeTakesAnExemption()
    {
        QAction *estimate = typeAction(m_screen, QString::fromUtf8("PREDRAČUN"));
        QVERIFY(estimate);
        estimate->trigger();
        QCOMPARE(m_screen->document()->typeId(), 4);
        QVERIFY(pickFirstReason(m_screen->findChild<QAction *>(QStringLiteral("taxExemptAction"))));
        QCOMPARE(QString::number(m_screen->document()->taxExemptId()), m_exempt);
        QCOMPARE(stored(), (QStringList{"document|" + m_exempt, "line|" + m_exempt}));
        typeAction(m_screen, QString::fromUtf8("RAČUN"))->trigger();
        QCOMPARE(m_screen->document()->typeId(), 1);
        QCOMPARE(stored(), (QStringList{"document|0", "line|0"}));
    }

    // A sale whose own type carries the exemption (stored before, or from
    // the central server) and reaches the printer: F10 names the type that
    // takes the exemption off its lines, not its own.
    void ownTypeWithExemptionNamesTheTypeThatClearsIt()
    {
        if (!m_printer)
            QSKIP("an e-fiscal till closes an exempt sale (tests/fiscal)");
        // Its customer is not what this is about.
        DocumentType *own = DocumentTypeModel::instance()->type(2);
        QVERIFY(own);
        const QVariant customer = own->value(QStringLiteral("customer"));
        own->setValue(QStringLiteral("customer"), 0);
        const auto restore = qScopeGuard([own, customer] { own->setValue(QStringLiteral("customer"), customer); });
        Document *sale = m_screen->document();
        sale->setTypeId(2);
        sale->setTaxExemptId(m_exempt.toInt());
        QVERIFY(sale->dbSave());
        m_screen->payCash();
        Cashier cashier;
        m_screen->on_printDocument_clicked();
        QCOMPARE(cashier.unexpected(), QStringList());
        QCOMPARE(m_screen->lastError(),
                 QString::fromUtf8(refusal)
                     + QString::fromUtf8(", dokument nije zaključen. Izborom vrste dokumenta RAČUN oslobađanje se "
                                         "uklanja sa stavki"));
        QCOMPARE(sql("SELECT status, COALESCE(number, 0) FROM document WHERE id = " + documentId() + ";"),
                 QStringList{"open|0"});
        typeAction(m_screen, QString::fromUtf8("RAČUN"))->trigger();
        QCOMPARE(m_screen->document()->typeId(), 1);
        QCOMPARE(stored(), (QStringList{"document|0", "line|0"}));
        // The payment goes, for the sale of the next case.
        QVERIFY(QMetaObject::invokeMethod(m_screen->form()->paymentsForm, "clear"));
        QCOMPARE(sql("SELECT COUNT(*) FROM payment WHERE document_id = " + documentId() + ";"), QStringList{"0"});
    }

    // A document that carries an exemption all the same (stored before, or
    // from the central server) is refused by the printer with the
    // exemption's reason, before anything reaches the device, and keeps no
    // fiscal id.
    void printerRefusesAnExemptDocument()
    {
        if (!m_printer)
            QSKIP("an e-fiscal till sends the exemption with the invoice (tests/fiscal)");
        Document sale;
        sale.setTypeId(1);
        sale.setUserId(1);
        sale.documentItemModel()->addItemId(1, 2);
        sale.setTaxExemptId(m_exempt.toInt());
        auto *cash = new DocumentPayment;
        cash->setPaymentType(PaymentTypeModel::instance()->type(1));
        cash->setPrice(2.48);
        cash->setReceived(2.48);
        sale.documentPaymentModel()->addRow(cash);
        QCOMPARE(QString::number(sale.total(), 'f', 2), QStringLiteral("2.48"));
        Fiscalizer *printer = Fiscalizer::instance();
        printer->fiscalize(&sale);
        QCOMPARE(printer->lastError(), QString::fromUtf8(refusal));
        QCOMPARE(sale.fiscalId(), 0);
    }

    // The sale on the screen carries an exempt line all the same: F10 on
    // the printer till refuses it before it is numbered, says why, and the
    // sale stays open for the cashier.
    void printerTillKeepsAnExemptSaleOpen()
    {
        if (!m_printer)
            QSKIP("an e-fiscal till closes an exempt sale (tests/fiscal)");
        Document *sale = m_screen->document();
        sale->documentItemModel()->at(0)->setTaxExemptId(m_exempt.toInt());
        QVERIFY(sale->dbSave());
        QCOMPARE(QString::number(sale->total(), 'f', 2), QStringLiteral("2.48"));
        m_screen->payCash();
        Cashier cashier;
        m_screen->on_printDocument_clicked();
        QCOMPARE(cashier.unexpected(), QStringList());
        QCOMPARE(m_screen->lastError(),
                 QString::fromUtf8(refusal)
                     + QString::fromUtf8(", dokument nije zaključen. Ponovnim izborom vrste dokumenta RAČUN "
                                         "oslobađanje se uklanja sa stavki"));
        QCOMPARE(m_screen->form()->lastError->text(), m_screen->lastError());
        QCOMPARE(sql("SELECT status, COALESCE(number, 0), COALESCE(fiscal_id, 0) FROM document WHERE id = " + documentId()
                     + ";"),
                 QStringList{"open|0|0"});
        // As the message says: the type chosen again gives every line its
        // exemption, none, and the sale is charged with tax again.
        typeAction(m_screen, QString::fromUtf8("RAČUN"))->trigger();
        QCOMPARE(stored(), (QStringList{"document|0", "line|0"}));
        QCOMPARE(QString::number(sale->total(), 'f', 2), QStringLiteral("3.00"));
    }

    // A new sale whose default type carries an exemption ("Poništi" makes
    // one of the sale on the screen): on the printer till it takes the type
    // without the exemption's wording, on the e-fiscal till with it.
    void defaultTypeWithExemption()
    {
        DocumentType *first = DocumentTypeModel::instance()->defaultType();
        QVERIFY(first && first->id() == 1);
        const QString wording = DocumentTypeModel::instance()->type(2)->note();
        QVERIFY(!wording.isEmpty());
        first->setValue(QStringLiteral("exempt"), m_exempt.toInt());
        first->setValue(QStringLiteral("note"), wording);
        const auto restore = qScopeGuard([first] {
            first->setValue(QStringLiteral("exempt"), 0);
            first->setValue(QStringLiteral("note"), QVariant());
        });
        m_screen->on_clear_clicked();
        QCOMPARE(m_screen->document()->typeId(), 1);
        QCOMPARE(m_screen->document()->note(), m_printer ? QString() : wording);
        QCOMPARE(sql("SELECT COALESCE(note, '') FROM document WHERE id = " + documentId() + ";").value(0),
                 m_printer ? QString() : wording);
    }

    // The program's own end, while the application still exists: a push
    // still under way is given up before the pool is waited for.
    void cleanupTestCase() { ProgramShutdown::run(); }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const QString scenario = qEnvironmentVariable("PELKARI_EXEMPT_SCENARIO", QStringLiteral("pos"));
    TestExemptSale test(scenario);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exemptsale.moc"
