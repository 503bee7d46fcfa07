// The repayment plan of a document: seven read-only columns, the sum, the
// document id in every row, loading, saving and copying.
#include "Installment.h"
#include "InstallmentModel.h"
#include "LogCapture.h"
#include "PaymentsFixture.h"

#include <QFont>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Builds an unsaved row from the three columns these tests vary. Leaving out paid gives
// payment_date an invalid QVariant, which is how an unpaid installment is expressed. The raw
// pointer goes on to addRow, and no test deletes it afterwards.
Installment *installment(const QDateTime &due, double amount, const QVariant &paid = QVariant())
{
    auto *row = new Installment;
    row->setValue("due_date", due);
    row->setValue("amount", amount);
    row->setValue("payment_date", paid);
    return row;
}
}

class TestInstallments : public QObject
{
    Q_OBJECT

private slots:
    void columnsAndSum()
    {
        InstallmentModel empty;
        QCOMPARE(empty.sum(), 0.0);
        QCOMPARE(empty.rowCount(), 0);
        QCOMPARE(empty.columnCount(), 7);
        const QStringList headers{"id", "dokument id", "datum rate", "iznos", "datum plaćanja", "napomena", "plaćena"};
        for (int section = 0; section < 7; ++section)
            QCOMPARE(empty.headerData(section, Qt::Horizontal).toString(), headers.at(section));
        // One section past the last column and the vertical header must both give an invalid
        // QVariant.
        QVERIFY(!empty.headerData(7, Qt::Horizontal).isValid());
        QVERIFY(!empty.headerData(0, Qt::Vertical).isValid());

        InstallmentModel model;
        model.addRow(installment(QDateTime(QDate(2026, 2, 1), QTime(0, 0)), 1234.5));
        model.addRow(installment(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), 100.25, QDate(2026, 3, 2)));
        // An amount that is not a number counts as 0: the sum stays 1234.5 + 100.25 = 1334.75, and
        // the cell reads 0.00.
        auto *broken = new Installment;
        broken->setValue("amount", "x");
        model.addRow(broken);
        QCOMPARE(model.sum(), 1334.75);
        QCOMPARE(model.data(model.index(0, 3)).toString(), QStringLiteral("1234.50"));
        QCOMPARE(model.data(model.index(2, 3)).toString(), QStringLiteral("0.00"));
        // The last column follows from payment_date: 0 for the row without one, 2 for the row paid
        // on 2 March.
        QCOMPARE(model.data(model.index(0, 6)).toInt(), 0);
        QCOMPARE(model.data(model.index(1, 6)).toInt(), 2);
        QCOMPARE(model.data(model.index(1, 4)).toDate(), QDate(2026, 3, 2));
        QCOMPARE(model.data(model.index(0, 3), Qt::FontRole).value<QFont>().weight(), 75);
        QCOMPARE(model.data(model.index(0, 2), Qt::FontRole).value<QFont>().weight(), QFont().weight());
        QVERIFY(!model.data(model.index(0, 6), Qt::FontRole).isValid());
        QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(model.data(model.index(0, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignHCenter | Qt::AlignVCenter));
        QCOMPARE(model.data(model.index(0, 4), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        // No edit value is offered and the flags are exactly ItemIsEnabled, so a cell can be
        // neither edited nor selected.
        QVERIFY(!model.data(model.index(0, 3), Qt::EditRole).isValid());
        for (int column = 0; column < 7; ++column)
            QCOMPARE(model.flags(model.index(0, column)), Qt::ItemFlags(Qt::ItemIsEnabled));
    }

    void documentIdInEveryRow()
    {
        InstallmentModel model;
        model.addRow(installment(QDateTime(QDate(2026, 2, 1), QTime(0, 0)), 10));
        QSignalSpy changed(&model, &InstallmentModel::documentIdChanged);
        model.setDocumentId(5);
        // The row is altered without the model being told. Setting the same id again must write 5
        // over the 99, yet emit no second signal, since the model's own id did not change.
        model.at(0)->setValue("document_id", 99);
        model.setDocumentId(5);
        QCOMPARE(model.at(0)->value("document_id").toInt(), 5);
        QCOMPARE(changed.count(), 1);
        model.setDocumentId(7);
        // The object name gathers the ids in order, and the repeated 5 is not added twice.
        QCOMPARE(model.objectName(), QStringLiteral("InstallmentModel - 5 - 7"));
        QCOMPARE(changed.count(), 2);
    }

    void savedLoadedAndCopied_data() { DbFixture::addEngineRows(); }
    void savedLoadedAndCopied()
    {
        PAYMENTS_FIXTURE(db);
        QVERIFY(db.addDocuments({8, 9, 10}));
        {
            // The scope ends the first model's life, so the checks after it rest on what reached
            // the database.
            InstallmentModel model;
            model.addRow(installment(QDateTime(QDate(2026, 2, 1), QTime(0, 0)), 60.5));
            model.addRow(installment(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), 39.5, QDate(2026, 2, 20)));
            model.setDocumentId(8);
            QVERIFY(model.dbSave());
            QVERIFY(model.at(0)->id() > 0);
            // Saving assigns the ids, and rowsById must then lead from a new id to the very same
            // row object.
            QCOMPARE(model.rowsById.value(model.at(1)->id()), model.at(1));
        }
        // Amounts are compared as whole hundredths (60.5 gives 6050), and the missing payment date
        // must be stored as NULL.
        QCOMPARE(db.cli("SELECT document_id, " + db.whole("amount * 100") + ", payment_date FROM installment ORDER BY id"),
                 (QStringList{"8|6050|NULL", "8|3950|2026-02-20"}));

        InstallmentModel loaded;
        loaded.load(8);
        QCOMPARE(loaded.rowCount(), 2);
        QCOMPARE(loaded.documentId(), 8);
        QCOMPARE(loaded.sum(), 100.0);
        QCOMPARE(loaded.data(loaded.index(0, 2)).toDateTime(), QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
        QCOMPARE(loaded.at(1)->state(), int(Record::InStep));

        // Detaching turns loaded rows into new ones without id or document. The next save
        // therefore inserts copies under document 9 and leaves the two rows of document 8 in
        // place.
        loaded.dbDetach();
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(loaded.at(row)->id(), 0);
            QVERIFY(!loaded.at(row)->contains("document_id"));
            QCOMPARE(loaded.at(row)->state(), int(Record::New));
        }
        loaded.setDocumentId(9);
        QVERIFY(loaded.dbSave());
        QCOMPARE(db.cli("SELECT document_id, COUNT(*) FROM installment GROUP BY document_id ORDER BY document_id"),
                 (QStringList{"8|2", "9|2"}));

        // Document 10 has no installments: loading it succeeds, empties the model and still takes
        // over the id.
        loaded.load(10);
        QCOMPARE(loaded.rowCount(), 0);
        QCOMPARE(loaded.documentId(), 10);
        loaded.load(9);
        // With the table gone the load of 8 must fail, and the model has to keep the two rows and
        // the id of document 9.
        QVERIFY(db.exec("DROP TABLE installment"));
        LogCapture log;
        loaded.load(8);
        QVERIFY(log.contains(QtCriticalMsg, "Greska ucitavanja rata iz baze"));
        QCOMPARE(loaded.rowCount(), 2);
        QCOMPARE(loaded.documentId(), 9);
    }
};

QTEST_MAIN(TestInstallments)
#include "tst_installments.moc"
