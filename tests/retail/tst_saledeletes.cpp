// Ctrl+D on a line, and "Obriši" and "Obriši sva plaćanja" in the payments
// panel, on both engines. A sale that another program closes or deletes
// while the cashier deletes keeps every stored line and payment, nothing of
// the till is written, and the red line under the search field says why.
// A save the database refuses for another reason gives the rows back, in
// memory too. Without either, the rows are deleted.
#include "Baza.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "PaymentsForm.h"
#include "Retail.h"
#include "RetailForm.h"
#include "SaleFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QThread>
#include <QToolButton>
#include <QtTest>

namespace {

// Another program on the database (an administrator's script) closes or
// deletes one sale in a transaction of its own, on its own connection, and
// holds it until the till meets it: on MariaDB until the till writes to
// the database (its statement then waits for the lock), on SQLite (whose
// writers wait for one another) for half a second. So the change lands
// while the till is deleting, after anything the till may have asked
// before.
class OtherProgram : public QThread
{
public:
    OtherProgram(const QString &change, int sale)
        : m_change(change)
        , m_sale(sale)
    {
    }

    // Waits until the change is made and not yet committed.
    bool holding() { return m_holding.tryAcquire(1, 30000); }
    QString error;
    bool tillWaited = false;

protected:
    void run() override
    {
        {
            QSqlDatabase db = Baza::instance()->database();
            const bool sqlite = db.driverName() == QLatin1String("QSQLITE");
            QSqlQuery query(db);
            if (!(sqlite ? query.exec(QStringLiteral("BEGIN IMMEDIATE")) : db.transaction()))
                error = QStringLiteral("begin: ") + (sqlite ? query.lastError() : db.lastError()).text();
            const QStringList statements =
                m_change == QLatin1String("close")
                    ? QStringList{QStringLiteral("UPDATE document SET status = 'ok', number = 999 WHERE id = ?")}
                    : QStringList{QStringLiteral("DELETE FROM payment WHERE document_id = ?"),
                                  QStringLiteral("DELETE FROM document_item WHERE document_id = ?"),
                                  QStringLiteral("DELETE FROM document WHERE id = ?")};
            for (const QString &statement : statements) {
                query.prepare(statement);
                query.addBindValue(m_sale);
                if (error.isEmpty() && !query.exec())
                    error = statement + QLatin1Char(' ') + query.lastError().text();
            }
            m_holding.release();
            if (sqlite) {
                QThread::msleep(500);
            } else {
                QSqlQuery waiting(db);
                for (int i = 0; i < 1000 && !tillWaited; ++i) {
                    tillWaited = waiting.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.processlist "
                                                             "WHERE id <> CONNECTION_ID() AND db = DATABASE() AND "
                                                             "(info LIKE 'UPDATE%' OR info LIKE 'DELETE%')"))
                                 && waiting.next() && waiting.value(0).toInt() > 0;
                    if (!tillWaited)
                        QThread::msleep(10);
                }
            }
            if (!(sqlite ? query.exec(QStringLiteral("COMMIT")) : db.commit()) && error.isEmpty())
                error = QStringLiteral("commit failed");
        }
        Baza::instance()->closeThreadConnection();
    }

private:
    QString m_change;
    int m_sale;
    QSemaphore m_holding;
};

QAction *actionNamed(QWidget *owner, const QString &text)
{
    for (QAction *action : owner->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Chooses the payment kind with this id in the panel and adds the amount.
void pay(PaymentsForm *panel, int kind, const QString &amount)
{
    auto *kinds = panel->findChild<QComboBox *>(QStringLiteral("placanjeComboBox"));
    for (int row = 0; row < kinds->count(); ++row) {
        if (kinds->model()->index(row, 0).data().toInt() == kind)
            kinds->setCurrentIndex(row);
    }
    panel->findChild<QLineEdit *>(QStringLiteral("received"))->setText(amount);
    panel->findChild<QToolButton *>(QStringLiteral("addPayment"))->click();
}

// The rows a model shows, as id and amount.
QStringList shown(const Document *sale)
{
    QStringList rows;
    const DocumentItemModel *lines = sale->documentItemModel();
    for (int i = 0; i < lines->rowCount(); ++i)
        rows << QStringLiteral("line %1 %2").arg(lines->at(i)->id()).arg(lines->at(i)->quantity());
    const DocumentPaymentModel *payments = sale->documentPaymentModel();
    for (int i = 0; i < payments->rowCount(); ++i)
        rows << QStringLiteral("payment %1 %2").arg(payments->at(i)->id()).arg(payments->at(i)->price(), 0, 'f', 2);
    return rows;
}

} // namespace

class TestSaleDeletes : public QObject
{
    Q_OBJECT

    // The stored lines and payments of the sale, with their amounts.
    static QStringList stored(SaleFixture &sale, int id)
    {
        MasterFixture &m = sale.db().master();
        return sale.db().cli(QStringLiteral("SELECT id, item_id, %1 FROM document_item WHERE document_id = %2 ORDER BY id")
                                 .arg(m.whole(QStringLiteral("quantity * 1000")))
                                 .arg(id))
               + sale.db().cli(QStringLiteral("SELECT id, payment_type_id, %1 FROM payment WHERE document_id = %2 "
                                              "ORDER BY id")
                                   .arg(m.whole(QStringLiteral("price * 100")))
                                   .arg(id));
    }

private slots:
    void deletesGoWithTheSale_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("deleted"); // "line", "payment" or "payments"
        QTest::addColumn<QString>("other");   // what happens meanwhile
        for (int engine : {int(DbFixture::Sqlite), int(DbFixture::Mysql)}) {
            const char *e = engine == DbFixture::Sqlite ? "sqlite" : "mysql";
            for (const char *deleted : {"line", "payment", "payments"}) {
                QTest::addRow("%s %s", e, deleted) << engine << deleted << "";
                QTest::addRow("%s %s, closed meanwhile", e, deleted) << engine << deleted << "close";
                QTest::addRow("%s %s, deleted meanwhile", e, deleted) << engine << deleted << "delete";
                QTest::addRow("%s %s, save refused", e, deleted) << engine << deleted << "refuse";
            }
        }
    }

    void deletesGoWithTheSale()
    {
        QFETCH(QString, deleted);
        QFETCH(QString, other);
        ENGINE_SALE_FIXTURE(sale);
        Retail *screen = sale.screen();
        PaymentsForm *panel = screen->form()->paymentsForm;
        sale.scan("K1");
        sale.scan("2*H2");
        pay(panel, 2, "5");  // Kartica
        pay(panel, 1, "20"); // Gotovina, 12.10 of it and 7.90 change
        QPointer<Document> document = screen->document();
        const int id = document->id();
        QVERIFY(id > 0);
        const QStringList before = stored(sale, id);
        QCOMPARE(before.size(), 4);
        const QStringList inMemory = shown(document);
        QCOMPARE(inMemory.size(), 4);

        QAction *action = nullptr;
        if (deleted == QLatin1String("line")) {
            screen->form()->itemsTable->selectRow(0);
            action = actionNamed(screen->form()->itemsTable, QString::fromUtf8("Obriši stavku"));
        } else {
            auto *table = panel->findChild<QTableView *>(QStringLiteral("payments"));
            table->selectRow(0);
            action = actionNamed(table, deleted == QLatin1String("payment") ? QString::fromUtf8("Obriši")
                                                                            : QString::fromUtf8("Obriši sva plaćanja"));
        }
        QVERIFY(action);

        if (other == QLatin1String("refuse")) {
            QVERIFY(sale.db().execOne(
                sale.db().isSqlite()
                    ? QStringLiteral("CREATE TRIGGER document_refused BEFORE UPDATE ON document "
                                     "BEGIN SELECT RAISE(ABORT, 'document odbijeno'); END")
                    : QStringLiteral("CREATE TRIGGER document_refused BEFORE UPDATE ON document FOR EACH ROW "
                                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'document odbijeno'")));
        }
        QScopedPointer<OtherProgram> program;
        if (other == QLatin1String("close") || other == QLatin1String("delete")) {
            program.reset(new OtherProgram(other, id));
            program->start();
            QVERIFY(program->holding());
        }
        action->trigger();
        if (program) {
            QVERIFY(program->wait(60000));
            QCOMPARE(program->error, QString());
            if (!sale.db().isSqlite())
                QVERIFY(program->tillWaited);
        }
        const QString told = screen->form()->lastError->text();

        if (other.isEmpty()) {
            // Deleted, and stored so.
            const QStringList left = stored(sale, id);
            QCOMPARE(shown(document).size(), left.size());
            if (deleted == QLatin1String("line")) {
                QCOMPARE(document->documentItemModel()->rowCount(), 1);
                QCOMPARE(left.size(), 3);
                QVERIFY(!left.contains(before.first()));
            } else if (deleted == QLatin1String("payment")) {
                QCOMPARE(document->documentPaymentModel()->rowCount(), 1);
                QCOMPARE(left.size(), 3);
                QVERIFY(!left.contains(before.at(2)));
            } else {
                QCOMPARE(document->documentPaymentModel()->rowCount(), 0);
                QCOMPARE(left, before.mid(0, 2));
            }
            QVERIFY2(!told.contains(QStringLiteral("obrisan")) && !told.contains(QStringLiteral("međuvremenu")),
                     qPrintable(told));
        } else if (other == QLatin1String("close")) {
            QCOMPARE(sale.db().cli(QStringLiteral("SELECT status, number FROM document WHERE id = %1").arg(id)),
                     QStringList{"ok|999"});
            QCOMPARE(stored(sale, id), before);
            QVERIFY2(told.startsWith(QString::fromUtf8("Dokument je u međuvremenu zaključen")), qPrintable(told));
            QVERIFY(!screen->form()->lastError->isHidden());
        } else if (other == QLatin1String("delete")) {
            // Nothing of the sale is written again.
            QCOMPARE(sale.db().cli(QStringLiteral("SELECT (SELECT COUNT(*) FROM document WHERE id = %1), "
                                                  "(SELECT COUNT(*) FROM document_item), (SELECT COUNT(*) FROM payment)")
                                       .arg(id)),
                     QStringList{"0|0|0"});
            QVERIFY2(told.startsWith(QString::fromUtf8("Dokument je u međuvremenu obrisan")), qPrintable(told));
            QVERIFY(!screen->form()->lastError->isHidden());
        } else {
            // Nothing is deleted, here nor in memory, and the cashier reads why.
            QCOMPARE(stored(sale, id), before);
            QVERIFY(document);
            QCOMPARE(screen->document(), document.data());
            QCOMPARE(shown(document), inMemory);
            QVERIFY2(told.startsWith(deleted == QLatin1String("line") ? QStringLiteral("Stavka Kafa nije obrisana: ")
                                     : deleted == QLatin1String("payment")
                                         ? QString::fromUtf8("Plaćanje nije obrisano: ")
                                         : QString::fromUtf8("Plaćanja nisu obrisana: ")),
                     qPrintable(told));
            QVERIFY2(told.contains(QStringLiteral("document odbijeno")), qPrintable(told));
            QVERIFY(!screen->form()->lastError->isHidden());
        }
    }
};

QTEST_MAIN(TestSaleDeletes)
#include "tst_saledeletes.moc"
