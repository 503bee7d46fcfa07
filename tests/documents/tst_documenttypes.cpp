// The document types: loaded once, looked up by id with the lowest id as
// the default, shown with their kind's icon.
#include "DocumentType.h"
#include "DocumentTypeModel.h"
#include "LogCapture.h"
#include "PaymentsFixture.h"

#include <QIcon>
#include <QtTest>

class TestDocumentTypes : public QObject
{
    Q_OBJECT

private slots:
    void loadsSwitchesAndLooksUp_data() { DbFixture::addEngineRows(); }
    void loadsSwitchesAndLooksUp()
    {
        PAYMENTS_FIXTURE(db);
        QVERIFY(db.exec(
            "INSERT INTO document_type (id, name, type, customer, stock, item, payment, code, report, fiscal, sync, "
            "contact, installment, price, note, active, exempt) VALUES "
            "(3, 'POVRAT OD KUPCA', 'invoice', 0, 1, 1, 1, 1, 2, 3, 1, 0, 0, 0, NULL, 1, 0),"
            "(1, 'RAČUN', 'invoice', 0, -1, 3, 1, 1, 1, 3, 4, 6, 1, 0, 'Hvala', 3, 0),"
            "(2, 'RAČUN BEZ PDV-A', 'invoice', 1, -1, 1, 0, 1, 0, 3, 0, 0, 0, 0, 'Oslobođeno', 2, 7),"
            "(5, 'POPIS', 'inventory', 0, 2, 1, 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, 0)"));
        DocumentTypeModel *types = DocumentTypeModel::instance();
        QCOMPARE(types, DocumentTypeModel::instance());
        QCOMPARE(types->rowCount(), 4);

        // Rows in id order; the lowest id is what a new document gets and
        // what an unknown id stands for.
        QCOMPARE(types->data(types->index(0, 0)).toInt(), 1);
        QCOMPARE(types->data(types->index(3, 0)).toInt(), 5);
        QCOMPARE(types->defaultType()->id(), 1);
        QVERIFY(!types->type(99));
        QCOMPARE(types->typeOrDefault(99)->id(), 1);
        QCOMPARE(types->typeOrDefault(3)->id(), 3);

        const DocumentType *invoice = types->type(1);
        QCOMPARE(invoice->name(), QStringLiteral("RAČUN"));
        QCOMPARE(invoice->type(), QStringLiteral("invoice"));
        QCOMPARE(invoice->note(), QStringLiteral("Hvala"));
        QCOMPARE(invoice->stock(), -1);
        QCOMPARE(invoice->item(), 3);
        QCOMPARE(invoice->report(), 1);
        QCOMPARE(invoice->fiscal(), 3);
        QCOMPARE(invoice->sync(), 4);
        QCOMPARE(invoice->contact(), 6);
        QCOMPARE(invoice->active(), 3);
        QVERIFY(invoice->payment() && invoice->installment() && !invoice->customer());

        const DocumentType *taxFree = types->type(2);
        QVERIFY(taxFree->customer() && !taxFree->payment());
        QCOMPARE(taxFree->exempt(), 7);

        // NULL switches read as off.
        const DocumentType *count = types->type(5);
        QCOMPARE(count->stock(), 2);
        QCOMPARE(count->contact(), 0);
        QVERIFY(!count->installment());
        QCOMPARE(count->active(), 0);
        QVERIFY(count->note().isEmpty());

        // Columns: id, name, active; every column has the icon.
        QCOMPARE(types->columnCount(), 3);
        QCOMPARE(types->data(types->index(1, 1)).toString(), QStringLiteral("RAČUN BEZ PDV-A"));
        QCOMPARE(types->data(types->index(1, 2)).toInt(), 2);
        QVERIFY(!types->data(types->index(1, 1), Qt::EditRole).isValid());
        for (int column = 0; column < 3; ++column)
            QVERIFY(!types->data(types->index(0, column), Qt::DecorationRole).value<QIcon>().isNull());
    }

    void iconFallsBackToTheInvoice()
    {
        // Kinds without a picture of their own show the generic invoice.
        const QImage invoice = DocumentTypeModel::iconOf(QStringLiteral("withdraw")).pixmap(32).toImage();
        QVERIFY(!invoice.isNull());
        QCOMPARE(invoice, QIcon(QStringLiteral(":/RES/Invoice.png")).pixmap(32).toImage());
    }

    void emptyOrMissingTable_data() { DbFixture::addEngineRows(); }
    void emptyOrMissingTable()
    {
        PAYMENTS_FIXTURE(db);
        {
            DocumentTypeModel *types = DocumentTypeModel::instance();
            QCOMPARE(types->rowCount(), 0);
            QVERIFY(!types->defaultType());
            QVERIFY(!types->typeOrDefault(1));
        }
        PaymentsFixture::resetModels();
        // Document options point at the types: MariaDB drops the table only
        // with its key checks off.
        QVERIFY(db.exec(db.isSqlite() ? "DROP TABLE document_type"
                                      : "SET FOREIGN_KEY_CHECKS = 0; DROP TABLE document_type; SET FOREIGN_KEY_CHECKS = 1"));
        LogCapture log;
        DocumentTypeModel *types = DocumentTypeModel::instance();
        QVERIFY(log.contains(QtCriticalMsg, "Greska ucitavanja vrsta dokumenata iz baze"));
        QCOMPARE(types->rowCount(), 0);
    }
};

QTEST_MAIN(TestDocumentTypes)
#include "tst_documenttypes.moc"
