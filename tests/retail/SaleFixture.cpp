/*
 * Sets up a till for the retail tests and tears it down again: a fixed clock, a seeded database, a
 * fiscalizer played by the test, then the core and the sales screen. The core and the screen can
 * be rebuilt on the same database through restart(), which the constructor also uses. Helpers
 * answer the pick list and type into the search line, so that tests act through the widgets.
 */
#include "SaleFixture.h"

#include "Document.h"
#include "ItemStockModel.h"
#include "NumpadLineEdit.h"
#include "PosCore.h"
#include "Retail.h"
#include "RetailForm.h"
#include "TimeSource.h"

#include "ModalHelper.h"
#include "ModelSelectDialog.h"

#include <QDialogButtonBox>
#include <QListView>
#include <QPushButton>
#include <QtTest>

// Only leaves the answer for the dialog to come, so call it before the action that opens the list.
// cancel wins over any row.
void pickListRow(int row, bool cancel)
{
    ModalHelper::onNextModal([row, cancel](QWidget *dialog) {
        QVERIFY(qobject_cast<ModelSelectDialog *>(dialog));
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        if (cancel) {
            buttons->button(QDialogButtonBox::Cancel)->click();
            return;
        }
        if (row < 0) {
            buttons->button(QDialogButtonBox::Reset)->click();
            return;
        }
        auto *list = dialog->findChild<QListView *>();
        list->selectionModel()->select(list->model()->index(row, list->modelColumn()),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        buttons->button(QDialogButtonBox::Ok)->click();
    });
}

void TestFiscalizer::fiscalize(Document *document)
{
    // Failed attempts count as well: after one refusal the next sale gets 1002, not 1001.
    ++fiscalized;
    if (device != Issues) {
        setLastError(device == Silent ? QStringLiteral("Uređaj ne odgovara") : QStringLiteral("Uređaj je odbio račun"));
        return;
    }
    document->setFiscalId(1000 + fiscalized);
}

QString TestFiscalizer::receiptReference(Document *document)
{
    // Only a device that may have printed is asked again.
    return device == Issues ? Fiscalizer::receiptReference(document) : QStringLiteral("1000");
}

Fiscalizer::Receipt TestFiscalizer::findReceipt(Document *, const QString &, const QDateTime &)
{
    // Only a silent device leaves the question open; in the other states the answer is a definite
    // "not issued".
    return device == Silent ? ReceiptNoAnswer : ReceiptNotIssued;
}

SaleFixture::SaleFixture(DbFixture::Engine engine)
{
    // The fixture's fiscal period opened on this day.
    TimeSource::setNow(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    m_db.reset(new DocumentFixture(engine));
    // Leaves m_valid false and the core and screen null; db() still works, so a test can report
    // its error.
    if (!m_db->isValid())
        return;
    m_valid = m_db->exec("UPDATE payment_type SET `change` = 1 WHERE id = 1;"
                         "UPDATE fiscal_closure SET started_at = '2026-03-01 08:00:00';"
                         "INSERT INTO item_barcode (item_id, barcode, quantity) VALUES (2, '3870000000021', 1);"
                         // Bundles: 11 of items 7 and 3; 12 and 13 hold each other.
                         "INSERT INTO item (id, type_id, code, name, price) VALUES (11, 1, 'B11', 'Paket', 0), "
                         "(12, 1, 'B12', 'Krug A', 0), (13, 1, 'B13', 'Krug B', 0);"
                         "INSERT INTO item_graph (layer, parent_id, child_id, weight) VALUES ('bundle', 11, 7, 2), "
                         "('bundle', 11, 3, 1), ('bundle', 12, 13, 1), ('bundle', 13, 12, 1)");
    m_fiscalizer.reset(new TestFiscalizer);
    restart();
}

void SaleFixture::restart()
{
    // The old screen goes before the core, and both before the new ones are made.
    m_screen.reset();
    m_core.reset();
    // A start reads the stock table anew.
    delete ItemStockModel::existing();
    m_core.reset(new PosCore);
    m_screen.reset(new Retail);
    m_screen->setObjectName(QStringLiteral("Prodaja"));
    m_screen->resize(1000, 760);
    m_screen->show();
    QApplication::setActiveWindow(m_screen.data());
    // Offscreen a window is not always made active; the tests that need the
    // focus check it themselves.
    if (!QTest::qWaitForWindowActive(m_screen.data()))
        qWarning() << "the sales screen did not become the active window";
}

SaleFixture::~SaleFixture()
{
    // The members would be destroyed in this same order anyway; it is spelled out so that the
    // clock is changed only after they are all gone.
    m_screen.reset();
    m_core.reset();
    m_fiscalizer.reset();
    m_db.reset();
    TimeSource::setNow(QDateTime());
}

void SaleFixture::scan(const QString &text)
{
    NumpadLineEdit *line = m_screen->form()->searchString;
    line->setText(text);
    QTest::keyClick(line, Qt::Key_Return);
}
