/*
 * Builds the sales that synchronising tests push, and resets the signed-in user and the transport,
 * which are shared by the whole process. The rows in data must be loaded first, since each sale's
 * line points at stock row 1.
 */
#include "SyncSales.h"

#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "PaymentTypeModel.h"
#include "Sync.h"
#include "TimeSource.h"
#include "User.h"

#include <QScopedPointer>

const char *const SyncSales::data = R"(
INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) VALUES (15, 'Faktura', 'invoice', NULL, 0, 0, 1, 0, 1, 15, 0, 0, 4);
INSERT INTO item_stock (id, subject_id, item_id, quantity) VALUES (1, 1, 1, 10);
INSERT INTO card (id, subject_id, code, type, name) VALUES (1, 2, '123', 'barcode', 'Lokalna')
)";

Document *SyncSales::sale(int typeId, const QString &note)
{
    auto *document = new Document;
    document->setTypeId(typeId);
    document->setStatus(QStringLiteral("open"));
    document->setIssueDate(TimeSource::now());
    // Without a note the document's own default stays, not an empty string.
    if (!note.isEmpty())
        document->setNote(note);
    DocumentItem *line = LinesFixture::line(1, 1);
    line->setItemStockId(1);
    document->documentItemModel()->merge(line);
    auto *cash = new DocumentPayment;
    cash->setPaymentType(PaymentTypeModel::instance()->type(1));
    cash->setPrice(12.10);
    cash->setReceived(12.10);
    document->documentPaymentModel()->addRow(cash);
    return document;
}

QList<int> SyncSales::closedSales(int count)
{
    QList<int> ids;
    for (int i = 0; i < count; ++i) {
        QScopedPointer<Document> closed(sale(1));
        // Set before the first save, so the row is never stored open.
        closed->setStatus(QStringLiteral("ok"));
        // One failed save drops all the ids: if the third of seven fails, the caller gets none,
        // though the first two were saved and are not removed here.
        if (!closed->dbSave())
            return {};
        ids << closed->id();
    }
    return ids;
}

void SyncSales::signIn()
{
    User *u = User::current();
    // Clears first, so nothing of an earlier user remains beside the three values set below.
    u->clearValues();
    u->setId(5);
    u->setUsername(QStringLiteral("pera"));
    u->setPassword(QStringLiteral("tajna"));
    Sync *sync = Sync::instance();
    sync->setToken(QString());
    sync->setRemoteId(QString());
    sync->setTimeout(Sync::defaultTimeout);
    sync->setMaxReplySize(Sync::defaultMaxReplySize);
    // The qualified name calls Object's own version, whatever Sync declares under that name.
    sync->Object::setLastError(QString());
}
