// A sale left open across restarts of the till, with the scenario's fiscal
// printer as the current fiscalizer: every restart reuses the empty open
// document instead of adding another, and picking the open sale from the
// open-documents list starts no printer job while its type is not fiscal
// (a fiscal type still has its items checked on the printer).
#include "DialogAnswerer.h"
#include "Document.h"
#include "DocumentFixture.h"
#include "DocumentItemModel.h"
#include "DocumentTypeModel.h"
#include "FiscalPrinter.h"
#include "Fiscalizer.h"
#include "NumpadLineEdit.h"
#include "Object.h"
#include "OpenDocumentModel.h"
#include "PosCore.h"
#include "RegisteredClasses.h"
#include "Retail.h"
#include "RetailForm.h"
#include "TimeSource.h"

#include <QItemSelectionModel>
#include <QScopeGuard>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

struct Till
{
    std::unique_ptr<PosCore> core;
    std::unique_ptr<Retail> screen;

    void start()
    {
        screen.reset();
        core.reset();
        core.reset(new PosCore);
        screen.reset(new Retail);
        screen->setObjectName(QStringLiteral("Prodaja"));
        screen->show();
    }
    ~Till()
    {
        screen.reset();
        core.reset();
    }
    // Chooses the document in the open-documents list and presses "Odaberi".
    bool pick(int documentId)
    {
        OpenDocumentModel *open = core->openDocumentModel();
        for (int row = 0; row < open->rowCount(); ++row) {
            if (open->at(row) && open->at(row)->id() == documentId) {
                screen->form()->documentTable->selectRow(row);
                screen->on_selectDocument_clicked();
                return screen->document() && screen->document()->id() == documentId;
            }
        }
        return false;
    }
};

} // namespace

class TestOpenSales : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerCreatableClasses();
        DialogAnswerer::instance()->setRejectUnanswered(true);
    }

    void openSaleAcrossRestarts()
    {
        TimeSource::setNow(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        const auto resetClock = qScopeGuard([] { TimeSource::setNow(QDateTime()); });
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        // A sales type that is not fiscal, as the README's first one.
        QVERIFY(db.exec("UPDATE document_type SET fiscal = 0"));
        DocumentTypeModel::instance()->load();
        // The scenario's fiscal printer, made by its class name, without a
        // device behind it.
        const QMetaObject *printerClass = Object::metaObjectOfClass("FP700");
        QVERIFY(printerClass);
        std::unique_ptr<QObject> made(printerClass->newInstance());
        auto *printer = qobject_cast<FiscalPrinter *>(made.get());
        QVERIFY(printer);
        // The first fiscalizer made is the current one.
        QVERIFY(Fiscalizer::instance() == printer);

        Till till;
        till.start();
        till.screen->form()->searchString->setText("K1");
        QTest::keyClick(till.screen->form()->searchString, Qt::Key_Return);
        QCOMPARE(till.screen->document()->documentItemModel()->rowCount(), 1);
        const int sale = till.screen->document()->id();
        QVERIFY(sale > 0);
        const QString fiscalIds = db.cli("SELECT GROUP_CONCAT(IFNULL(fiscal_id, 'NULL')) FROM item").join(',');

        const QString emptyOpen = "SELECT COUNT(*) FROM document d WHERE status = 'open' "
                                  "AND NOT EXISTS (SELECT 1 FROM document_item i WHERE i.document_id = d.id)";
        for (int restart = 1; restart <= 3; ++restart) {
            till.start();
            QVERIFY2(till.pick(sale), qPrintable(QString::number(restart)));
            QCOMPARE(till.screen->document()->documentItemModel()->rowCount(), 1);
            // The list shows the sale's total in the screen's form.
            OpenDocumentModel *open = till.core->openDocumentModel();
            for (int row = 0; row < open->rowCount(); ++row) {
                if (open->at(row)->id() == sale)
                    QCOMPARE(open->data(open->index(row, 5)).toString(), QStringLiteral("12.10"));
            }
            QCOMPARE(db.cli(emptyOpen), QStringList("1"));
            QCOMPARE(db.cli("SELECT COUNT(*) FROM document WHERE status = 'open'"), QStringList("2"));
            // No printer job, no printer number for the item.
            QVERIFY(printer->itemsToVerify().isEmpty());
            QCOMPARE(db.cli("SELECT GROUP_CONCAT(IFNULL(fiscal_id, 'NULL')) FROM item").join(','), fiscalIds);
        }

        // The same sale of a fiscal type has its item checked on the printer.
        QVERIFY(db.exec("UPDATE document_type SET fiscal = 1"));
        DocumentTypeModel::instance()->load();
        till.start();
        QVERIFY(till.pick(sale));
        QCOMPARE(printer->itemsToVerify().size(), 1);
    }
};

QTEST_MAIN(TestOpenSales)
#include "tst_opensales.moc"
