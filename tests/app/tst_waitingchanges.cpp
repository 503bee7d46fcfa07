// A sale whose receipt the FP700 printed but never confirmed closing is the
// printer's until it answers, and what the till finally stores of it is the
// sale as it was stored when it went to the printer. The till is the "pos"
// installation, on an SQLite file or (PELKARI_WAITING_ENGINE "mysql") on a
// database of the test MariaDB, running in this process; its FP700 on
// "/fp-port" is the imitated Datecs device behind a pty pair. What another
// program does to the database is done through the engine's own client.
//  - the paths that changed a waiting sale in memory refuse (a document from
//    the server, an advance, the lines' delivery), and a copy changed in
//    memory all the same is not what is stored;
//  - the sale keeps the shift and issue date of its close when the shift
//    ends before the printer answers;
//  - a sale closed or deleted by another program while it waits, or while
//    the next F10 asks the printer about it, is never written, its receipt
//    is told as on no document in that same press, and the till sells on;
//  - while F10's receipt prints, the document search's "Fiskalizacija" and
//    its changes of that sale are refused: one receipt, nothing changed;
//  - a box left up beside the till while the printer reads the device for
//    F10 (its last number, what became of a failed receipt) does not hold
//    the sale: it is stored from the device's answer;
//  - a receipt whose payment never reached the printer is cancelled there,
//    and the sale fiscalized later is printed once;
//  - a receipt paid in part says on screen what to do on the device;
//  - the empty document is used again, none piles up.
#include "AdminRight.h"
#include "Baza.h"
#include "Cashier.h"
#include "DatecsLine.h"
#include "DbFixture.h"
#include "DeliveryTableView.h"
#include "DialogAnswerer.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "FPReceipt.h"
#include "FailedJobs.h"
#include "FiscalPrinter.h"
#include "InstalledTill.h"
#include "Item.h"
#include "ItemModel.h"
#include "LogCapture.h"
#include "NumpadLineEdit.h"
#include "Object.h"
#include "OpenDocumentModel.h"
#include "PaymentTypeModel.h"
#include "PosLink.h"
#include "PosCore.h"
#include "ProgramShutdown.h"
#include "Retail.h"
#include "RunningClock.h"
#include "RetailForm.h"
#include "ScreenNotices.h"
#include "Shift.h"
#include "TempWorkDir.h"
#include "TestEnv.h"
#include "TimeSource.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

class TestWaitingChanges : public QObject
{
    Q_OBJECT

    const bool m_mysql = qEnvironmentVariable("PELKARI_WAITING_ENGINE") == QLatin1String("mysql");
    TempWorkDir m_dir;
    QString m_file;
    std::unique_ptr<TestEnv::MysqlDatabase> m_database;
    QDateTime m_now;
    DatecsLine m_fp700;
    DatecsImitator &m_device = m_fp700.device;
    Retail *m_screen = nullptr;
    // The failed jobs, as the job windows would show them.
    std::unique_ptr<FailedJobs> m_failedJobs;

    QStringList failedCloses() const
    {
        QStringList closes;
        for (const QString &job : m_failedJobs->all()) {
            if (job.startsWith(QString::fromUtf8("Zaključi dokument: ")))
                closes << job;
        }
        return closes;
    }

    // What another program reads (and changes) of the till's database: the
    // engine's own client, a line a row, the columns joined by "|".
    QStringList sql(const QString &query) const { return InstalledTill::rowsOn(m_database.get(), m_file, query); }

    // The device's reply deadlines run on the program's clock, which moves
    // on while `work` runs, so that a silent device is given up on soon.
    void withRunningClock(const std::function<void()> &work) { ::withRunningClock(m_now, work); }

    void scan(const QString &code)
    {
        m_screen->form()->searchString->setText(code);
        QTest::keyClick(m_screen->form()->searchString, Qt::Key_Return);
    }

    void closeSale()
    {
        withRunningClock([this] { m_screen->on_printDocument_clicked(); });
    }

    // A coffee paid in cash, closed while the printer never confirms the
    // close (the sale's close and the read-back's close after it): the
    // sale that waits.
    int saleLeftWaiting()
    {
        scan(QStringLiteral("1001"));
        m_screen->payCash();
        const int id = m_screen->document()->id();
        for (int i = 0; i < 12; ++i)
            m_device.script('8', DatecsImitator::Silence);
        closeSale();
        return id;
    }

    QString fromReview(int id, const char *slot)
    {
        return Cashier::fromReview(id, slot, [this](const std::function<void()> &press) { withRunningClock(press); });
    }

    QString standingNotice() const
    {
        for (const auto &notice : ScreenNotices::standing()) {
            if (notice.first == QLatin1String("Prodaje u toku fiskalizacije"))
                return notice.second;
        }
        return QString();
    }

    int blankOpenDocuments() const
    {
        int blank = 0;
        for (Record *row : PosCore::instance()->openDocumentModel()->rows) {
            auto *document = static_cast<Document *>(row);
            if (!document->hasRecords())
                ++blank;
        }
        return blank;
    }

    QString storedSale(int id) const
    {
        return sql(QStringLiteral("SELECT d.status, COALESCE(d.fiscal_id, 0), (SELECT COUNT(*) FROM document_item i "
                                  "WHERE i.document_id = d.id), (SELECT COUNT(*) FROM payment p WHERE p.document_id = "
                                  "d.id), (SELECT COUNT(*) FROM fiscal_pending) FROM document d WHERE d.id = %1;")
                       .arg(id))
            .value(0);
    }

    // Where F10 reads the device before it goes on.
    enum DeviceRead { Settlement, Reference, ReadBack };

    // What a box of the review saw while it was left up beside F10 of B:
    // whether it was opened, its text, B as stored when it was closed and
    // whether the sales screen was free then.
    struct BoxLeftUp
    {
        bool asked = false;
        QString told;
        QString storedWhileUp;
        bool freeWhileUp = false;
    };

    // F10 of B, pressed by `press`: once the printer sends the device the
    // command `code`, "Fiskalizacija" of A in "Pregled prodaje" shows its
    // box, left up until B is stored closed and unmarked (20 s at most).
    // `up` runs first each time the box looks. The box answers from its own
    // event loop, the one the device's answer comes through.
    BoxLeftUp reviewBoxUpDuring(char code, int a, int b, const std::function<void()> &press,
                                const std::function<void()> &up = nullptr)
    {
        BoxLeftUp seen;
        DialogAnswerer::instance()->setRejectUnanswered(false);
        const auto answering = qScopeGuard([] { DialogAnswerer::instance()->setRejectUnanswered(true); });
        const Cashier::Step leftUp = Cashier::leftUpUntil(
            [&] {
                if (up)
                    up();
                seen.storedWhileUp = storedSale(b);
                return seen.storedWhileUp.startsWith(QLatin1String("ok|"))
                       && seen.storedWhileUp.endsWith(QLatin1String("|0"));
            },
            [&](QDialog *box) {
                seen.freeWhileUp = m_screen->isEnabled() && m_screen->document() && m_screen->document()->id() != b;
                box->accept();
            });
        m_device.meanwhile = [&](const DatecsImitator::Request &request) {
            if (seen.asked || request.code != code)
                return;
            seen.asked = true;
            QTimer::singleShot(0, this, [&] {
                seen.told = Cashier::fromReview(a, "on_printReceipt_clicked", nullptr, [&](Cashier &cashier) {
                    cashier.then(QStringLiteral("documentSearchMessage"), leftUp);
                });
            });
        };
        press();
        m_device.meanwhile = nullptr;
        return seen;
    }

private slots:
    void initTestCase()
    {
        if (m_mysql)
            REQUIRE_MYSQL();
        m_now = QDateTime(QDate::currentDate(), QTime(12, 0));
        TimeSource::setNow(m_now);
        QVERIFY(m_fp700.isOpen());

        QVariantMap answers = InstalledTill::offline();
        answers.insert(QStringLiteral("Serijski port za fiskalni stampac"), m_fp700.port());
        if (m_mysql)
            m_database.reset(new TestEnv::MysqlDatabase(QStringLiteral("waiting")));
        else
            m_file = m_dir.filePath(QStringLiteral("data/pelkari.sqlite"));
        QVERIFY(InstalledTill::installOn(m_database.get(), m_file, QStringLiteral("pos"), answers));
        // The job centre as the program's start makes it.
        m_failedJobs.reset(new FailedJobs);
        QCOMPARE(sql(InstalledTill::readmeRows), QStringList());
        QCOMPARE(sql(QStringLiteral("INSERT INTO document_option (id, document_type_id, name) VALUES (1, 13, "
                                    "'REFUNDACIJA');")),
                 QStringList());
        const QString error = InstalledTill::start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_screen = qobject_cast<Retail *>(Object::findObject(QStringLiteral("/gui/tab/1h/1retail")));
        QVERIFY(m_screen);
        m_screen->setUserConfirm(false);
        DialogAnswerer::instance()->setRejectUnanswered(true);
        bool started = false;
        withRunningClock([&started] { started = PosCore::instance()->startFiscalPeriod(0); });
        QVERIFY2(started, qPrintable(PosCore::instance()->lastError()));
    }

    // The waiting sale takes nothing by the paths that did change it in
    // memory, and whatever its copy in memory holds all the same, the
    // settlement stores the sale as it was stored: its one line, its one
    // payment, the period counting 1.50.
    void waitingSaleIsClosedAsStored()
    {
        const QStringList periodBefore = sql(QStringLiteral("SELECT CAST(ROUND(total * 100) AS INT) FROM fiscal_closure;"));
        const int id = saleLeftWaiting();
        QVERIFY2(m_screen->lastError().contains(QString::fromUtf8("čeka provjeru")), qPrintable(m_screen->lastError()));
        // Seen on every page of the window from the close that left it so.
        QVERIFY2(standingNotice().contains(QString::fromUtf8("čeka provjeru")), qPrintable(standingNotice()));
        QCOMPARE(storedSale(id), QStringLiteral("open|0|1|1|1"));

        // Listed as open and waiting.
        OpenDocumentModel *open = PosCore::instance()->openDocumentModel();
        auto *held = static_cast<Document *>(open->rowsById.value(id));
        QVERIFY(held);
        const int row = open->rows.indexOf(held);
        QVERIFY2(open->data(open->index(row, 4)).toString().startsWith(QString::fromUtf8("open (čeka fiskalni uređaj")),
                 qPrintable(open->data(open->index(row, 4)).toString()));
        QVERIFY(Cashier::pickOpenDocument(m_screen, id));
        const QString waiting = QString::fromUtf8("Dokument %1 čeka odgovor fiskalnog uređaja").arg(id);

        // "Učitaj račun" of the synchronisation menu: refused before the
        // server is asked.
        QAction *invoice = Cashier::action(Object::findObject(QStringLiteral("/pos-sync-menu")),
                                           QString::fromUtf8("Učitaj račun"));
        QVERIFY(invoice);
        {
            Cashier cashier;
            cashier.then(QStringLiteral("posSyncMessage"), [](QDialog *box) { box->accept(); });
            invoice->trigger();
            QVERIFY2(cashier.boxText(QStringLiteral("posSyncMessage")).startsWith(waiting),
                     qPrintable(cashier.boxText(QStringLiteral("posSyncMessage"))));
            QCOMPARE(cashier.unexpected(), QStringList());
        }
        // "Realizacija avansa" of an advance onto it: refused.
        const QDateTime paid = m_now.addSecs(-60).toUTC();
        QCOMPARE(sql(QStringLiteral("INSERT INTO document (id, type_id, type, status, number, code, issue_date, "
                                    "document_option_id, active) VALUES (900, 13, 'advance', 'ok', 1, '.13.1', '%1', "
                                    "1, 3);")
                         .arg(m_mysql ? paid.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                      : paid.toString(Qt::ISODate))),
                 QStringList());
        const QString advance = fromReview(900, "advanceReference");
        QVERIFY2(advance.contains(waiting), qPrintable(advance));
        // The lines' delivery takes no edit. Asked for one by a key on the
        // chosen cell (not only by a double click), the screen says why on
        // the delivery tab, where the cashier is.
        DocumentItemModel *lines = held->documentItemModel();
        QVERIFY(!(lines->flags(lines->index(0, 6)) & Qt::ItemIsEditable));
        QVERIFY(!lines->setData(lines->index(0, 6), 1.0));
        QCOMPARE(lines->at(0)->delivery(), 0.0);
        {
            RetailForm *form = m_screen->form();
            auto *window = qobject_cast<QWidget *>(Object::findObject(QStringLiteral("/gui")));
            QVERIFY(window);
            window->show();
            QWidget *delivery = form->documentTab->findChild<QWidget *>(QStringLiteral("delivery"));
            form->documentTab->setCurrentWidget(delivery);
            m_screen->setLastError(QString());
            QCOMPARE(form->deliveryItems->model(), lines);
            form->deliveryItems->setCurrentIndex(lines->index(0, 6));
            QTest::keyClick(form->deliveryItems, Qt::Key_2);
            QVERIFY2(m_screen->lastError().startsWith(waiting), qPrintable(m_screen->lastError()));
            QVERIFY(form->lastError->isVisible() && delivery->isAncestorOf(form->lastError));
            QCOMPARE(lines->at(0)->delivery(), 0.0);
            form->documentTab->setCurrentIndex(0);
            m_screen->setLastError(QString());
        }
        // "Zaključi dokument" in the document search: the sale is not closed,
        // it waits.
        const QString completed = fromReview(id, "complete");
        QVERIFY2(completed.startsWith(waiting), qPrintable(completed));
        // A duplicate is a new document, not waiting for anything.
        std::unique_ptr<Document> copy(held->duplicate());
        QVERIFY(!copy->isFiscalPending());
        QVERIFY(held->isFiscalPending());
        QCOMPARE(held->documentPaymentModel()->rowCount(), 1);
        // A reversal made of it ("Storno") is a new document: the sale the
        // screen holds stays what it is.
        fromReview(id, "on_nullify_clicked");
        QVERIFY(m_screen->document() != held);
        QCOMPARE(open->rowsById.value(id), held);
        QCOMPARE(held->id(), id);
        QVERIFY(held->isFiscalPending());
        QVERIFY(Cashier::pickOpenDocument(m_screen, id));

        // Whatever else changes the copy in memory is not the sale.
        lines->at(0)->setQuantity(5);
        auto *extra = new DocumentPayment;
        extra->setPaymentType(PaymentTypeModel::instance()->type(1));
        extra->setPrice(6);
        held->documentPaymentModel()->addRow(extra);

        m_device.clearScript();
        closeSale();
        QCOMPARE(storedSale(id), QStringLiteral("ok|%1|1|1|0").arg(m_device.receiptNumber));
        QCOMPARE(sql(QStringLiteral("SELECT quantity FROM document_item WHERE document_id = %1;").arg(id)).value(0).toDouble(),
                 1.0);
        QCOMPARE(sql(QStringLiteral("SELECT CAST(ROUND(total * 100) AS INT) FROM fiscal_closure;")).value(0).toInt(),
                 periodBefore.value(0).toInt() + 150);
        QVERIFY(m_device.journal.last().endsWith(" UKUPNO 150"));
        QCOMPARE(standingNotice(), QString());
    }

    // The shift ends and another begins before the printer answers: the
    // sale stays in the shift, and on the day and hour, of its close.
    void waitingSaleKeepsItsShift()
    {
        const int shift = Shift::instance()->id();
        const int id = saleLeftWaiting();
        const QStringList closedAt = sql(QStringLiteral("SELECT issue_date FROM document WHERE id = %1;").arg(id));
        QCOMPARE(sql(QStringLiteral("SELECT shift_id FROM document WHERE id = %1;").arg(id)),
                 QStringList(QString::number(shift)));
        m_now = m_now.addSecs(2 * 3600);
        TimeSource::setNow(m_now);
        QVERIFY(Shift::instance()->endShift());
        QVERIFY(Shift::instance()->startShift());
        QVERIFY(Shift::instance()->id() != shift);

        m_device.clearScript();
        QVERIFY(Cashier::pickOpenDocument(m_screen, id));
        closeSale();
        QCOMPARE(storedSale(id), QStringLiteral("ok|%1|1|1|0").arg(m_device.receiptNumber));
        QCOMPARE(sql(QStringLiteral("SELECT shift_id FROM document WHERE id = %1;").arg(id)),
                 QStringList(QString::number(shift)));
        QCOMPARE(sql(QStringLiteral("SELECT issue_date FROM document WHERE id = %1;").arg(id)), closedAt);
    }

    // Another program closes or deletes the waiting sale: while it waits,
    // or while the next sale's F10 asks the printer about it (the close of
    // the receipt the printer held is on its way). Once the printer
    // answers, the next sale is made in the same press: the waiting one's
    // receipt is closed on the printer and told as on no document, nothing
    // of the row is written, its mark goes, and nothing waits any more.
    void saleChangedElsewhereWhileItWaits_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("whileAsked");
        QTest::addColumn<QString>("left");
        // Each a number and code of its own: the table takes a code once.
        const QString close = QStringLiteral("UPDATE document SET status = 'ok', number = %2, code = 'DRUGA-%2' WHERE "
                                             "id = %1;");
        const QString remove = QStringLiteral("DELETE FROM payment WHERE document_id = %1; DELETE FROM document_item "
                                              "WHERE document_id = %1; DELETE FROM document WHERE id = %1;");
        const QString closed = QString::fromUtf8("Dokument je u međuvremenu zaključen i nije izmijenjen");
        const QString deleted = QString::fromUtf8("Dokument je u međuvremenu obrisan i nije izmijenjen");
        QTest::newRow("closed") << close.arg(QStringLiteral("%1"), QStringLiteral("998")) << closed << false
                                << QStringLiteral("ok|998|DRUGA-998|0");
        QTest::newRow("deleted") << remove << deleted << false << QString();
        QTest::newRow("closed while the printer is asked")
            << close.arg(QStringLiteral("%1"), QStringLiteral("999")) << closed << true << QStringLiteral("ok|999|DRUGA-999|0");
        QTest::newRow("deleted while the printer is asked") << remove << deleted << true << QString();
    }

    void saleChangedElsewhereWhileItWaits()
    {
        QFETCH(QString, change);
        QFETCH(QString, told);
        QFETCH(bool, whileAsked);
        QFETCH(QString, left);
        const int id = saleLeftWaiting();
        if (!whileAsked)
            QCOMPARE(sql(change.arg(id)), QStringList());
        m_device.clearScript();
        const int receipts = m_device.journal.size();

        scan(QStringLiteral("1001"));
        m_screen->payCash();
        const int next = m_screen->document()->id();
        // The first close the printer hears in this press is the
        // settlement's, of the receipt it held for the waiting sale.
        bool changed = !whileAsked;
        QStringList changeDone;
        m_device.meanwhile = [&](const DatecsImitator::Request &request) {
            if (changed || request.code != '8')
                return;
            changed = true;
            changeDone = sql(change.arg(id));
        };
        m_failedJobs->clear();
        closeSale();
        m_device.meanwhile = nullptr;
        QVERIFY(changed);
        QCOMPARE(changeDone, QStringList());
        const QString lost = QString::fromUtf8("(dokument %1); fiskalni račun %2 nije upisan ni na jedan dokument")
                                 .arg(id)
                                 .arg(m_device.receiptNumber - 1);
        QVERIFY2(m_screen->lastError().contains(told) && m_screen->lastError().contains(lost),
                 qPrintable(m_screen->lastError()));
        // The press closed its sale: its close did not fail. The receipt on
        // no document is a notice, read on the screen and in the status bar.
        QCOMPARE(failedCloses(), QStringList());
        QVERIFY2(standingNotice().contains(lost), qPrintable(standingNotice()));
        // Both receipts printed, each once: the held one, and the new sale's.
        QCOMPARE(m_device.journal.size(), receipts + 2);
        QCOMPARE(storedSale(next), QStringLiteral("ok|%1|1|1|0").arg(m_device.receiptNumber));
        QCOMPARE(sql(QStringLiteral("SELECT status, number, code, COALESCE(fiscal_id, 0) FROM document WHERE id = %1;")
                         .arg(id)),
                 left.isEmpty() ? QStringList() : QStringList(left));
        QVERIFY(!PosCore::instance()->openDocumentModel()->rowsById.contains(id));
        // Told once; the till sells on.
        scan(QStringLiteral("1001"));
        m_screen->payCash();
        closeSale();
        QCOMPARE(m_screen->lastError(), QString());
        QCOMPARE(m_device.journal.size(), receipts + 3);
        QCOMPARE(standingNotice(), QString());
    }

    // While F10's receipt prints, the document search of "Pregled prodaje"
    // reaches the same sale (the sales screen's copy, whose save the
    // completion holds): "Fiskalizacija" is refused and the printer makes
    // one receipt; "Obriši dokument", "Označi kao sinhronizovan" and
    // "Generiši broj" are refused with the waiting text and change nothing
    // of what is stored with the receipt.
    void searchWhileTheReceiptPrints()
    {
        const bool admin = AdminRight::granted();
        AdminRight::setGranted(true);
        scan(QStringLiteral("1001"));
        m_screen->payCash();
        Document *sale = m_screen->document();
        const int id = sale->id();
        const int receipts = m_device.journal.size();
        bool asked = false;
        bool printing = false;
        QString code;
        QStringList told;
        m_device.meanwhile = [&](const DatecsImitator::Request &request) {
            if (asked || request.code != '5')
                return;
            asked = true;
            // From the till's own loop, once the printer took the payment.
            QTimer::singleShot(0, this, [&] {
                printing = sale->isSaveHeld() && m_device.fiscalOpen;
                code = sale->code();
                for (const char *slot : {"on_printReceipt_clicked", "deleteDocument", "syncronize",
                                         "on_generateCode_clicked"})
                    told << Cashier::confirmedFromReview(id, slot);
            });
        };
        m_screen->on_printDocument_clicked();
        m_device.meanwhile = nullptr;
        AdminRight::setGranted(admin);
        QVERIFY2(asked && printing, qPrintable(told.join(QLatin1Char('/')) + m_device.codes()));
        QCOMPARE(m_device.journal.size(), receipts + 1);
        QCOMPARE(told.value(0),
                 QString::fromUtf8("Fiskalizacija dokumenta %1 je u toku, čeka se odgovor fiskalnog uređaja").arg(id));
        const QString waiting = QString::fromUtf8("Dokument %1 čeka odgovor fiskalnog uređaja i ne može se mijenjati").arg(id);
        QCOMPARE(told.mid(1), QStringList({waiting, waiting, waiting}));
        // The F10 tells the cashier only of its own sale.
        QCOMPARE(m_screen->lastError(), QString());
        QCOMPARE(storedSale(id), QStringLiteral("ok|%1|1|1|0").arg(m_device.receiptNumber));
        QCOMPARE(sql(QStringLiteral("SELECT COALESCE(remote_id, 0), code FROM document WHERE id = %1;").arg(id)),
                 QStringList(QStringLiteral("0|") + code));
    }

    // A coffee closed without its receipt: its payment never reached the
    // printer, whose receipt was cancelled there.
    int saleWithoutReceipt()
    {
        scan(QStringLiteral("1001"));
        m_screen->payCash();
        const int id = m_screen->document()->id();
        for (int i = 0; i < 6; ++i)
            m_device.script('5', DatecsImitator::Silence);
        closeSale();
        m_device.clearScript();
        return id;
    }

    // "Fiskalizacija" of sale A in "Pregled prodaje" while F10 prints sale
    // B, whose payment the printer answered, or lost (B's receipt is then
    // left open with nothing paid, and cancelled by B's own read-back): A
    // is refused with the reason, never queued behind B, and takes nothing
    // of B's receipt. Asked again once B is done, A is printed once, and
    // each receipt is on one sale of its own total.
    void reviewFiscalizationWhileAnotherSalePrints_data()
    {
        QTest::addColumn<bool>("paymentLost");
        QTest::newRow("payment answered") << false;
        QTest::newRow("payment lost") << true;
    }

    void reviewFiscalizationWhileAnotherSalePrints()
    {
        QFETCH(bool, paymentLost);
        const int a = saleWithoutReceipt();
        QCOMPARE(storedSale(a), QStringLiteral("ok|0|1|1|0"));
        scan(QStringLiteral("2*1001"));
        m_screen->payCash();
        const int b = m_screen->document()->id();
        if (paymentLost) {
            for (int i = 0; i < 6; ++i)
                m_device.script('5', DatecsImitator::Silence);
        }
        const int receipts = m_device.journal.size();
        bool asked = false;
        QString told;
        m_device.meanwhile = [&](const DatecsImitator::Request &request) {
            if (asked || request.code != '5')
                return;
            asked = true;
            QTimer::singleShot(0, this, [&] { told = Cashier::confirmedFromReview(a, "on_printReceipt_clicked"); });
        };
        closeSale();
        m_device.meanwhile = nullptr;
        m_device.clearScript();
        QVERIFY(asked);
        QCOMPARE(told, QString::fromUtf8("Dokument %1 nije fiskalizovan: fiskalizacija dokumenta %2 je u toku, "
                                         "pokušajte ponovo kada se završi")
                           .arg(a)
                           .arg(b));
        QCOMPARE(storedSale(a), QStringLiteral("ok|0|1|1|0"));
        if (paymentLost) {
            QCOMPARE(m_device.journal.size(), receipts);
            QCOMPARE(storedSale(b), QStringLiteral("ok|0|1|1|0"));
            // The F10 that waited behind the review's call tells its own
            // outcome, not the review's refusal.
            QVERIFY2(m_screen->lastError().contains(QString::fromUtf8("nije fiskalizovan"))
                         && !m_screen->lastError().contains(QString::fromUtf8("je u toku")),
                     qPrintable(m_screen->lastError()));
        } else {
            QCOMPARE(m_device.journal.size(), receipts + 1);
            QVERIFY(m_device.journal.last().endsWith(" UKUPNO 300"));
            QCOMPARE(storedSale(b), QStringLiteral("ok|%1|1|1|0").arg(m_device.receiptNumber));
        }

        QCOMPARE(fromReview(a, "on_printReceipt_clicked"), QString());
        QVERIFY(m_device.journal.last().endsWith(" UKUPNO 150"));
        QCOMPARE(storedSale(a), QStringLiteral("ok|%1|1|1|0").arg(m_device.receiptNumber));
        if (paymentLost) {
            QCOMPARE(fromReview(b, "on_printReceipt_clicked"), QString());
            QVERIFY(m_device.journal.last().endsWith(" UKUPNO 300"));
            QCOMPARE(storedSale(b), QStringLiteral("ok|%1|1|1|0").arg(m_device.receiptNumber));
        }
        QCOMPARE(m_device.journal.size(), receipts + 2);
    }

    // A box of the review (A's "Fiskalizacija" refused while F10 prints B)
    // is left up: B is stored closed with its receipt, and the sales screen
    // is free, while the box still shows; the box closed, A is fiscalized
    // once.
    void reviewBoxLeftUpWhileTheSalePrints()
    {
        const int a = saleWithoutReceipt();
        scan(QStringLiteral("2*1001"));
        m_screen->payCash();
        const int b = m_screen->document()->id();
        const int receipts = m_device.journal.size();
        const BoxLeftUp seen = reviewBoxUpDuring('5', a, b, [this] { closeSale(); });
        QVERIFY(seen.asked);
        QCOMPARE(seen.told, QString::fromUtf8("Dokument %1 nije fiskalizovan: fiskalizacija dokumenta %2 je u toku, "
                                              "pokušajte ponovo kada se završi")
                                .arg(a)
                                .arg(b));
        QCOMPARE(seen.storedWhileUp, QStringLiteral("ok|%1|1|1|0").arg(m_device.receiptNumber));
        QVERIFY(seen.freeWhileUp);
        QCOMPARE(m_device.journal.size(), receipts + 1);
        QVERIFY(m_device.journal.last().endsWith(" UKUPNO 300"));

        QCOMPARE(fromReview(a, "on_printReceipt_clicked"), QString());
        QCOMPARE(storedSale(a), QStringLiteral("ok|%1|1|1|0").arg(m_device.receiptNumber));
        QCOMPARE(m_device.journal.size(), receipts + 2);
    }

    // "Uplata/Isplata gotovine" opened from the review while its
    // "Fiskalizacija" of A prints: A is stored with its receipt while the
    // window is up, and the deposit pressed there afterwards is recorded,
    // not refused as if the receipt were still under way. A deposit while
    // A's receipt is on the device is refused, as before.
    void cashWindowOpenedWhileTheReviewFiscalizes()
    {
        const int a = saleWithoutReceipt();
        const int receipts = m_device.journal.size();
        const QStringList depositBefore = sql(QStringLiteral("SELECT CAST(ROUND(deposit * 100) AS INT) FROM fiscal_closure;"));
        DialogAnswerer::instance()->setRejectUnanswered(false);
        const auto answering = qScopeGuard([] { DialogAnswerer::instance()->setRejectUnanswered(true); });
        bool opened = false;
        QString storedWhileUp;
        QString refused;
        bool recorded = false;
        const Cashier::Step deposit = Cashier::leftUpUntil(
            [&] {
                storedWhileUp = storedSale(a);
                return !storedWhileUp.startsWith(QLatin1String("ok|0|"));
            },
            [&](QDialog *window) {
                QPointer<QDialog> up(window);
                up->findChild<QLineEdit *>(QStringLiteral("inDeposit"))->setText(QStringLiteral("20.00"));
                Cashier::press(up, "start");
                if (up && up->isVisible()) {
                    refused = up->findChild<QLabel *>(QStringLiteral("error"))->text();
                    up->reject();
                } else {
                    recorded = true;
                }
            });
        QString refusedWhilePrinting;
        m_device.meanwhile = [&](const DatecsImitator::Request &request) {
            if (opened || request.code != '5')
                return;
            opened = true;
            // Before the device answers: the deposit waits for nothing, it
            // is refused.
            PosLink::startFiscalPeriod(20, &refusedWhilePrinting);
            QTimer::singleShot(0, this, [&] {
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    if (top->inherits("SalesForShiftForm") && top->isVisible())
                        QMetaObject::invokeMethod(top, "on_cashInOut_clicked");
                }
            });
        };
        const QString told = Cashier::fromReview(
            a, "on_printReceipt_clicked", [this](const std::function<void()> &press) { withRunningClock(press); },
            [&](Cashier &cashier) { cashier.then(QStringLiteral("FiscalClosureForm"), deposit); });
        m_device.meanwhile = nullptr;
        QVERIFY(opened);
        QVERIFY2(refusedWhilePrinting.startsWith(
                     QString::fromUtf8("Depozit nije evidentiran: fiskalizacija dokumenta %1 je u toku").arg(a)),
                 qPrintable(refusedWhilePrinting));
        QCOMPARE(told, QString());
        QCOMPARE(storedWhileUp, QStringLiteral("ok|%1|1|1|0").arg(m_device.receiptNumber));
        QCOMPARE(refused, QString());
        QVERIFY(recorded);
        QCOMPARE(m_device.journal.size(), receipts + 1);
        QCOMPARE(sql(QStringLiteral("SELECT CAST(ROUND(deposit * 100) AS INT) FROM fiscal_closure;")).value(0).toInt(),
                 depositBefore.value(0).toInt() + 2000);
    }

    // F10 of B reads the device at three points: what became of a sale W
    // left waiting for it (the settlement before B), its last receipt number
    // at the start of B's turn (which the printer no longer knows after an
    // intake receipt it refused to open), and after B's receipt failed (its
    // payment refused) whether the receipt is still open there. A box of
    // the review (A's "Fiskalizacija" refused) opens while that read waits
    // for the device, which answers only once the box is up: B is stored
    // with its outcome (its receipt; closed without one, the receipt left
    // open cancelled on the device), and the sales screen is free, while
    // the box still shows.
    void reviewBoxLeftUpWhileTheDeviceIsRead_data()
    {
        QTest::addColumn<int>("read");
        QTest::addColumn<QString>("refusal");
        const QString turn = QString::fromUtf8("Dokument %1 nije fiskalizovan: fiskalizacija dokumenta %2 je u toku, "
                                               "pokušajte ponovo kada se završi");
        QTest::newRow("the settlement of a sale left waiting")
            << int(Settlement)
            << QString::fromUtf8("Prodaje započete ranije nisu razriješene, dokument %1 nije fiskalizovan: Provjera "
                                 "prodaja započetih ranije je u toku, čeka se odgovor fiskalnog uređaja");
        QTest::newRow("the reference") << int(Reference) << turn;
        QTest::newRow("the read-back after a failed receipt") << int(ReadBack) << turn;
    }

    void reviewBoxLeftUpWhileTheDeviceIsRead()
    {
        QFETCH(int, read);
        QFETCH(QString, refusal);
        const int a = saleWithoutReceipt();
        auto *printer = qobject_cast<FiscalPrinter *>(Fiscalizer::instance());
        QVERIFY(printer);
        int w = 0;
        FPReceipt intake;
        if (read == Settlement) {
            w = saleLeftWaiting();
            QCOMPARE(storedSale(w), QStringLiteral("open|0|1|1|1"));
        } else if (read == Reference) {
            fillIntakeReceipt(printer, &intake);
            QSignalSpy intakeFailed(&intake, &FPReceipt::failed);
            for (int i = 0; i < 6; ++i)
                m_device.script('0', DatecsImitator::Refuse);
            printer->printReceipt(&intake);
            QVERIFY(intakeFailed.count() == 1 || intakeFailed.wait(10000));
            m_device.clearScript();
        }

        scan(QStringLiteral("2*1001"));
        m_screen->payCash();
        const int b = m_screen->document()->id();
        const int receipts = m_device.journal.size();
        if (read == ReadBack) {
            for (int i = 0; i < 6; ++i)
                m_device.script('5', DatecsImitator::Refuse);
        }
        // The read goes unanswered; the printer asks again once its deadline
        // passed on the program's clock, which stands still until the box is
        // up.
        m_device.script('L', DatecsImitator::Silence);
        bool released = false;
        const BoxLeftUp seen = reviewBoxUpDuring(
            'L', a, b, [this] { m_screen->on_printDocument_clicked(); },
            [&] {
                if (released)
                    return;
                released = true;
                m_now = m_now.addSecs(10);
                TimeSource::setNow(m_now);
            });
        m_device.clearScript();
        QVERIFY(seen.asked && released);
        QCOMPARE(seen.told, refusal.arg(a).arg(b));
        QVERIFY(seen.freeWhileUp);
        if (read == ReadBack) {
            QCOMPARE(seen.storedWhileUp, QStringLiteral("ok|0|1|1|0"));
            QVERIFY(!m_device.fiscalOpen);
            QCOMPARE(m_device.journal.size(), receipts);
            QVERIFY2(m_screen->lastError().contains(QString::fromUtf8("račun bez plaćanja je poništen na uređaju")),
                     qPrintable(m_screen->lastError()));
        } else {
            QCOMPARE(seen.storedWhileUp, QStringLiteral("ok|%1|1|1|0").arg(m_device.receiptNumber));
            QVERIFY(m_device.journal.last().endsWith(" UKUPNO 300"));
        }
        if (read == Settlement) {
            // W's receipt, held open on the device, closed as W's own.
            QCOMPARE(m_device.journal.size(), receipts + 2);
            QCOMPARE(storedSale(w), QStringLiteral("ok|%1|1|1|0").arg(m_device.receiptNumber - 1));
        } else if (read == Reference) {
            QCOMPARE(m_device.journal.size(), receipts + 1);
        }

        QCOMPARE(fromReview(a, "on_printReceipt_clicked"), QString());
        QCOMPARE(storedSale(a), QStringLiteral("ok|%1|1|1|0").arg(m_device.receiptNumber));
    }

    // A receipt of the intake (another program's, no document): three
    // coffees, 4.50 in cash.
    static void fillIntakeReceipt(FiscalPrinter *printer, FPReceipt *intake)
    {
        Item *coffee = static_cast<Item *>(ItemModel::instance()->rowsById.value(1));
        QVERIFY(coffee);
        const FPItem item = printer->fpItem(coffee);
        FPSale line;
        line.item = item.id;
        line.taxGroup = item.taxGroup;
        line.quantity = 3;
        line.price = 1.50;
        line.name = item.name;
        intake->sales << line;
        intake->items.insert(item.id, item);
        FPPayment cash;
        cash.received = 4.50;
        intake->payments << cash;
    }

    // The intake hands the printer a receipt of its own while F10's sale
    // goes to it: already printing when F10 is pressed, the sale waits for
    // it and takes the next number; handed over while the printer asks to
    // confirm the sale's receipt (the printer asks for each), it waits
    // behind the sale. Each receipt is on one sale, of its own total.
    void intakeReceiptBesideTheSale_data()
    {
        QTest::addColumn<bool>("printingFirst");
        QTest::newRow("printing when F10 is pressed") << true;
        QTest::newRow("handed over while the sale is confirmed") << false;
    }

    void intakeReceiptBesideTheSale()
    {
        QFETCH(bool, printingFirst);
        scan(QStringLiteral("1001"));
        m_screen->payCash();
        const int id = m_screen->document()->id();
        const int receipts = m_device.journal.size();
        auto *printer = qobject_cast<FiscalPrinter *>(Fiscalizer::instance());
        QVERIFY(printer);
        FPReceipt intake;
        fillIntakeReceipt(printer, &intake);
        QSignalSpy intakeDone(&intake, &FPReceipt::completed);
        Cashier cashier;
        const auto plain = qScopeGuard([printer] { printer->setConfirm(false); });
        if (printingFirst) {
            printer->printReceipt(&intake);
            QVERIFY(intake.queued());
        } else {
            printer->setConfirm(true);
            cashier.then(QStringLiteral("receiptConfirmation"), [&](QDialog *box) {
                QTimer::singleShot(0, this, [&] { printer->printReceipt(&intake); });
                Cashier::press(box, "print");
            });
            cashier.then(QStringLiteral("receiptConfirmation"), [](QDialog *box) { Cashier::press(box, "print"); });
        }
        closeSale();
        QVERIFY(cashier.done());
        QVERIFY(intakeDone.count() == 1 || intakeDone.wait(10000));
        QCOMPARE(m_device.journal.size(), receipts + 2);
        const int sale = printingFirst ? m_device.receiptNumber : m_device.receiptNumber - 1;
        QCOMPARE(storedSale(id), QStringLiteral("ok|%1|1|1|0").arg(sale));
        QCOMPARE(intake.fiscalId(), printingFirst ? sale - 1 : sale + 1);
        QVERIFY(m_device.journal.at(receipts + (printingFirst ? 1 : 0)).endsWith(" UKUPNO 150"));
        QVERIFY(m_device.journal.at(receipts + (printingFirst ? 0 : 1)).endsWith(" UKUPNO 450"));
    }

    // The printer's confirmation of the sale's receipt answered "NE
    // štampaj": the receipt never went to the device, so nothing is looked
    // for there, and the sale stays open as before the press (the number it
    // drew kept). F10 again prints it once.
    void declinedReceiptLeavesTheSaleOpen()
    {
        scan(QStringLiteral("1001"));
        m_screen->payCash();
        const int id = m_screen->document()->id();
        const int receipts = m_device.journal.size();
        auto *printer = qobject_cast<FiscalPrinter *>(Fiscalizer::instance());
        QVERIFY(printer);
        printer->setConfirm(true);
        const auto plain = qScopeGuard([printer] { printer->setConfirm(false); });
        {
            Cashier cashier;
            cashier.then(QStringLiteral("receiptConfirmation"), [](QDialog *box) { Cashier::press(box, "noPrint"); });
            closeSale();
            QVERIFY(cashier.done());
        }
        QCOMPARE(m_screen->lastError(), QString::fromUtf8("Dokument nije zaključen, račun nije poslat fiskalnom "
                                                          "uređaju: Korisnik nije potvrdio stampanje računa"));
        QCOMPARE(storedSale(id), QStringLiteral("open|0|1|1|0"));
        const QStringList code = sql(QStringLiteral("SELECT code FROM document WHERE id = %1;").arg(id));
        QCOMPARE(m_device.journal.size(), receipts);
        QCOMPARE(m_screen->document()->id(), id);

        Cashier cashier;
        cashier.then(QStringLiteral("receiptConfirmation"), [](QDialog *box) { Cashier::press(box, "print"); });
        closeSale();
        QCOMPARE(storedSale(id), QStringLiteral("ok|%1|1|1|0").arg(m_device.receiptNumber));
        QCOMPARE(sql(QStringLiteral("SELECT code FROM document WHERE id = %1;").arg(id)), code);
        QCOMPARE(m_device.journal.size(), receipts + 1);
    }

    // A sale marked deleted, then fiscalized from the review (which allows
    // it: only open documents are refused), takes its receipt on its row,
    // which stays deleted. Marked deleted while the printer prints it, it
    // takes nothing, and the receipt is told as on no document.
    void deletedSaleFiscalizedLater()
    {
        const int before = saleWithoutReceipt();
        QCOMPARE(sql(QStringLiteral("UPDATE document SET status = 'deleted' WHERE id = %1;").arg(before)), QStringList());
        QCOMPARE(fromReview(before, "on_printReceipt_clicked"), QString());
        QCOMPARE(storedSale(before), QStringLiteral("deleted|%1|1|1|0").arg(m_device.receiptNumber));

        const int meanwhile = saleWithoutReceipt();
        bool deleted = false;
        m_device.meanwhile = [&](const DatecsImitator::Request &request) {
            if (deleted || request.code != '5')
                return;
            deleted = true;
            sql(QStringLiteral("UPDATE document SET status = 'deleted' WHERE id = %1;").arg(meanwhile));
        };
        const QString told = fromReview(meanwhile, "on_printReceipt_clicked");
        m_device.meanwhile = nullptr;
        QVERIFY(deleted);
        QVERIFY2(told.contains(QString::fromUtf8("Dokument je u međuvremenu obrisan i nije izmijenjen (dokument %1); "
                                                 "fiskalni račun %2 nije upisan ni na jedan dokument")
                                   .arg(meanwhile)
                                   .arg(m_device.receiptNumber)),
                 qPrintable(told));
        QCOMPARE(storedSale(meanwhile), QStringLiteral("deleted|0|1|1|0"));
    }

    // While F10's receipt prints, another program closes the sale and
    // removes its mark: the completion does not take that close for its
    // own, and the receipt is told as on no document.
    void saleClosedWithItsMarkWhileItPrints()
    {
        scan(QStringLiteral("1001"));
        m_screen->payCash();
        const int id = m_screen->document()->id();
        bool changed = false;
        m_device.meanwhile = [&](const DatecsImitator::Request &request) {
            if (changed || request.code != '5')
                return;
            changed = true;
            sql(QStringLiteral("UPDATE document SET status = 'ok', number = 997, code = 'DRUGA-997' WHERE id = %1; "
                               "DELETE FROM fiscal_pending WHERE document_id = %1;")
                    .arg(id));
        };
        closeSale();
        m_device.meanwhile = nullptr;
        QVERIFY(changed);
        QVERIFY2(m_screen->lastError().contains(
                     QString::fromUtf8("Dokument je u međuvremenu zaključen i nije izmijenjen (dokument %1)").arg(id))
                     && m_screen->lastError().contains(
                         QString::fromUtf8("fiskalni račun %1 nije upisan ni na jedan dokument").arg(m_device.receiptNumber)),
                 qPrintable(m_screen->lastError()));
        QCOMPARE(sql(QStringLiteral("SELECT status, code, COALESCE(fiscal_id, 0) FROM document WHERE id = %1;").arg(id)),
                 QStringList(QStringLiteral("ok|DRUGA-997|0")));
        // The screen leaves it for a new sale.
        QTRY_VERIFY(m_screen->document() && m_screen->document()->id() != id);
    }

    // The printer refuses to open the receipt: the sale is closed without
    // one, and the cashier reads the printer's reason with what the read-
    // back found.
    void refusedReceiptKeepsItsCause()
    {
        scan(QStringLiteral("1001"));
        m_screen->payCash();
        const int id = m_screen->document()->id();
        // Refused at every attempt the driver makes.
        for (int i = 0; i < 6; ++i)
            m_device.script('0', DatecsImitator::Refuse);
        closeSale();
        m_device.clearScript();
        QVERIFY2(m_screen->lastError().contains(QString::fromUtf8("nije fiskalizovan"))
                     && m_screen->lastError().contains(QString::fromUtf8("Poslata komanda nije dozvoljena"))
                     && m_screen->lastError().contains(QString::fromUtf8("Uređaj nije izdao račun prodaje")),
                 qPrintable(m_screen->lastError()));
        QVERIFY2(storedSale(id).startsWith(QStringLiteral("ok|0|")), qPrintable(storedSale(id)));
        const QString stored = sql(QStringLiteral("SELECT error FROM fiscal WHERE id = %1;").arg(id)).value(0);
        QVERIFY2(stored.contains(QString::fromUtf8("Poslata komanda nije dozvoljena")), qPrintable(stored));
        const QString job = failedCloses().value(failedCloses().size() - 1);
        QVERIFY2(job.contains(QString::fromUtf8("Poslata komanda nije dozvoljena")), qPrintable(job));
    }

    // The payment command is lost while the printer answers everything
    // else: the receipt it holds open has nothing paid. It is cancelled on
    // the printer before the sale is stored as not fiscalized, so that
    // "Fiskalizacija" later prints the sale once.
    void receiptWithNothingPaidIsCancelled()
    {
        const int receipts = m_device.journal.size();
        scan(QStringLiteral("1001"));
        m_screen->payCash();
        const int id = m_screen->document()->id();
        for (int i = 0; i < 6; ++i)
            m_device.script('5', DatecsImitator::Silence);
        const int cancels = m_device.requestsOf('9').size();
        closeSale();
        QVERIFY2(m_screen->lastError().contains(QString::fromUtf8("nije fiskalizovan"))
                     && m_screen->lastError().contains(QString::fromUtf8("račun bez plaćanja je poništen na uređaju")),
                 qPrintable(m_screen->lastError()));
        QVERIFY(!m_device.fiscalOpen);
        QVERIFY(m_device.requestsOf('9').size() > cancels);
        QCOMPARE(m_device.journal.size(), receipts);
        QCOMPARE(storedSale(id), QStringLiteral("ok|0|1|1|0"));

        m_device.clearScript();
        // The sale's old failure is not raised again as a new one: the tray,
        // the status bar and a pop-up take a critical line for one.
        const QString failure = PosCore::instance()->lastError();
        QVERIFY2(failure.contains(QString::fromUtf8("nije fiskalizovan")), qPrintable(failure));
        LogCapture log;
        QCOMPARE(fromReview(id, "on_printReceipt_clicked"), QString());
        QVERIFY(!log.contains(QtCriticalMsg, failure));
        QVERIFY(PosCore::instance()->lastError() != failure);
        QCOMPARE(m_device.journal.size(), receipts + 1);
        QCOMPARE(storedSale(id), QStringLiteral("ok|%1|1|1|0").arg(m_device.receiptNumber));
    }

    // Two payments, the second lost: the printer holds the receipt paid in
    // part. The screen says to finish or cancel it there; finished there,
    // it is the sale's receipt.
    void receiptPaidInPartSaysWhatToDo()
    {
        scan(QStringLiteral("2*1001"));
        Document *sale = m_screen->document();
        const int id = sale->id();
        for (int type : {1, 3}) {
            auto *payment = new DocumentPayment;
            payment->setPaymentType(PaymentTypeModel::instance()->type(type));
            payment->setPrice(1.5);
            payment->setReceived(1.5);
            payment->setValue(QStringLiteral("reference"), QStringLiteral("1234"));
            sale->documentPaymentModel()->addRow(payment);
        }
        QVERIFY(PosCore::instance()->saveCurrent());
        m_device.script('5', DatecsImitator::CarryOut);
        for (int i = 0; i < 12; ++i)
            m_device.script('5', DatecsImitator::Silence);
        closeSale();
        QVERIFY2(m_screen->lastError().contains(QString::fromUtf8("završite ga ili poništite na uređaju")),
                 qPrintable(m_screen->lastError()));
        QVERIFY(m_device.fiscalOpen);
        QVERIFY(m_device.receiptPaid > 0 && m_device.receiptPaid < m_device.receiptTotal);
        QCOMPARE(storedSale(id), QStringLiteral("open|0|1|2|1"));

        // The cashier takes the rest in cash and closes it on the printer.
        m_device.clearScript();
        m_device.receiptPaid = m_device.receiptTotal;
        m_device.fiscalOpen = false;
        ++m_device.receiptNumber;
        QVERIFY(Cashier::pickOpenDocument(m_screen, id));
        closeSale();
        QCOMPARE(storedSale(id), QStringLiteral("ok|%1|1|2|0").arg(m_device.receiptNumber));
    }

    // Each close that leaves a sale waiting, and each press of the
    // new-document button, goes on with the empty document there is: none
    // piles up.
    void emptyDocumentIsUsedAgain()
    {
        QVERIFY(blankOpenDocuments() <= 1);
        m_screen->on_insert_clicked();
        m_screen->on_insert_clicked();
        const int id = saleLeftWaiting();
        m_screen->on_insert_clicked();
        // F10 on the waiting sale while the printer still says nothing.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(Cashier::pickOpenDocument(m_screen, id));
            for (int i = 0; i < 6; ++i)
                m_device.script('8', DatecsImitator::Silence);
            closeSale();
            QVERIFY2(m_screen->lastError().contains(QString::fromUtf8("čeka provjeru")), qPrintable(m_screen->lastError()));
            QVERIFY(m_screen->document()->id() != id);
        }
        m_screen->on_insert_clicked();
        QCOMPARE(blankOpenDocuments(), 1);
        QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM document d WHERE d.status = 'open' AND NOT EXISTS (SELECT 1 "
                                    "FROM document_item i WHERE i.document_id = d.id);")),
                 QStringList(QStringLiteral("1")));
        m_device.clearScript();
        QVERIFY(Cashier::pickOpenDocument(m_screen, id));
        closeSale();
        QCOMPARE(storedSale(id), QStringLiteral("ok|%1|1|1|0").arg(m_device.receiptNumber));
    }

    // The program's own end: a push to the unreachable server still under
    // way is given up before the pool is waited for.
    void cleanupTestCase() { ProgramShutdown::run(); }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestWaitingChanges test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_waitingchanges.moc"
