/*
 * Holds the payments of one document, or the summed payments of its related documents, and does
 * the cash arithmetic on them. load() brings in stored rows indexed by id, loadRelated() sums that
 * have no id and stand in the row list alone. merge() and replaceCash() both go through
 * takeCash(), which folds a cash payment into the existing cash row. settle() then fits the booked
 * prices to the total due and leaves the received amounts as they are, so the change shown follows
 * from the two. Whether a row is cash or gives change is read from the current payment type, so
 * the types must be loaded first.
 */
#include "DocumentPaymentModel.h"

#include "ChildRows.h"
#include "PaymentTerminal.h"
#include "PaymentType.h"
#include "PaymentTypeModel.h"
#include "Subject.h"
#include "TimeSource.h"

#include <QFont>
#include <QLocale>

#include <cmath>

namespace {
// Goes by the current type row and not by the fiscal kind copied into the payment; a payment of
// unknown type is not cash.
bool isCash(const DocumentPayment *payment)
{
    const PaymentType *type = payment->paymentType();
    return type && type->fiscalType() == PaymentType::Cash;
}
}

DocumentPaymentModel::DocumentPaymentModel(QObject *parent)
    : SyncTableTemplate<DocumentPayment>(parent)
{
    setObjectName(QStringLiteral("DocumentPaymentModel"));
}

DocumentPaymentModel::~DocumentPaymentModel()
{
    qDebug() << "Obrisan " << objectName();
}

void DocumentPaymentModel::load(int documentId)
{
    qDebug() << objectName() << "Učitavanje placanja za dokument " << documentId;
    QList<DocumentPayment *> loaded;
    QString error;
    // The join supplies the type's remote id along with the payment's columns. A payment whose
    // type has no row is not loaded.
    if (!ChildRows::select(QStringLiteral("SELECT p.*, pt.remote_id as payment_type_remote_id FROM payment p "
                                          "INNER JOIN payment_type pt ON p.payment_type_id = pt.id "
                                          "where p.document_id = ?"),
                           {documentId}, loaded, &error)) {
        qCritical() << objectName() << "Greska ucitavanja placanja (dokument) iz baze" << error;
        return;
    }
    // Reached only after a successful SELECT, so a failure leaves the earlier document id and rows
    // in place.
    setDocumentId(documentId);
    resetToIndex(ChildRows::byId(loaded));
}

void DocumentPaymentModel::loadRelated(int document_id, const QString &layer)
{
    qDebug() << objectName() << "Učitavanje placanja za dokument " << document_id << layer;
    QList<DocumentPayment *> loaded;
    QString error;
    // Payments of the child documents in the layer are added up per type, terminal and reference.
    // 10.00 and 5.00 of one type, with the same terminal and reference, become one row of 15.00
    // with the later due date; another reference makes a row of its own.
    const QString statement = QStringLiteral(
        "select null as id, null as document_id, terminal_id, null as guarantor_id, payment_type_id, type, "
        "sum(received) as received, sum(price) as price, reference, max(due_date) as due_date from ( "
        "select p.type, p.received, p.price, p.reference, p.payment_type_id, p.terminal_id, p.due_date "
        "from document d INNER join document_graph dg on dg.parent_id = d.id and dg.layer = ? "
        "INNER join payment p on dg.child_id = p.document_id where d.id = ? ) p "
        "group by id, document_id, terminal_id, guarantor_id, payment_type_id, type, reference ");
    if (!ChildRows::select(statement, {layer, document_id}, loaded, &error)) {
        qCritical() << objectName() << "Greska ucitavanja placanja (dokument) iz baze " << document_id << layer
                    << error;
        return;
    }
    qDebug() << objectName() << "Model Reset, oldSize/newsize" << rowsById.size() << loaded.size();
    QList<Record *> list;
    for (DocumentPayment *row : qAsConst(loaded))
        list.append(row);
    // The sums have no id to tell them apart in a map, so they go in as a list with an empty
    // index.
    resetToList(list, QMap<int, Record *>());
}

void DocumentPaymentModel::resetToList(const QList<Record *> &list, const QMap<int, Record *> &index)
{
    beginResetModel();
    // The old list is set aside until the new rows are in place, so rows never lists a record
    // already released.
    const QList<Record *> old = rows;
    rows = list;
    rowsById = index;
    for (Record *row : qAsConst(rows))
        row->addObserver(this);
    for (Record *row : old)
        releaseRow(row);
    endResetModel();
}

void DocumentPaymentModel::setDocumentId(int documentId)
{
    if (ChildRows::setDocumentId(this, rows, m_documentId, documentId))
        emit documentIdChanged(documentId);
}

double DocumentPaymentModel::requirementSum(const QString &requirement) const
{
    double sum = 0;
    for (Record *row : rows) {
        const DocumentPayment *payment = toT(row);
        const PaymentType *type = payment->paymentType();
        // contains() is asked first, so a type without that field adds nothing.
        if (type && type->contains(requirement) && type->flag(requirement))
            sum += payment->price();
    }
    return sum;
}

void DocumentPaymentModel::merge(DocumentPayment *dp)
{
    takeCash(dp, true);
}

void DocumentPaymentModel::replaceCash(DocumentPayment *dp)
{
    takeCash(dp, false);
}

DocumentPayment *DocumentPaymentModel::cashRow() const
{
    // The first cash row in row order counts; further ones are left as they are.
    for (Record *row : qAsConst(rows)) {
        if (isCash(toT(row)))
            return toT(row);
    }
    return nullptr;
}

// The caller must not use dp after the call unless it holds it as an observer: once its amounts
// are in the cash row, it may be deleted here.
void DocumentPaymentModel::takeCash(DocumentPayment *dp, bool add)
{
    if (!dp)
        return;
    DocumentPayment *cash = cashRow();
    // Only a second cash payment is folded in. The cash row passed in again must not be, as that
    // would add its amounts to themselves.
    if (!cash || cash == dp || !isCash(dp)) {
        addRow(dp);
        return;
    }
    beginResetModel();
    // With 20.00 received and 15.00 booked in the cash row, a payment of 10.00 and 10.00 makes it
    // 30.00 and 25.00 when added, or 10.00 and 10.00 when it replaces.
    cash->setReceived((add ? cash->received() : 0.0) + dp->received());
    cash->setPrice((add ? cash->price() : 0.0) + dp->price());
    // Adding keeps the cash row's own due date.
    if (!add)
        cash->setDueDate(dp->dueDate());
    endResetModel();
    if (dp->observerCount() == 0) {
        qDebug() << "Udruženo plaćanje, brišem poslato" << static_cast<void *>(dp);
        delete dp;
    } else {
        // Its amounts are in the cash row now; listing it as well would
        // count them twice. Its other holder keeps it.
        qWarning() << "Ne moze se obrisati jer ima observer " << static_cast<void *>(dp);
    }
}

double DocumentPaymentModel::total() const
{
    double sum = 0;
    for (Record *row : rows)
        sum += toT(row)->price();
    return sum;
}

// Books on the change-giving rows what the other payments leave open. For 42.50 due with 20.00 by
// card and 50.00 received in cash, 22.50 stays open; the cash price becomes 22.50 and the change
// 27.50. Returns whether any price changed.
bool DocumentPaymentModel::settle(double due)
{
    // std::round() rounds halves away from zero, so a refund rounds like the sale it mirrors.
    const auto cents = [](double value) { return std::round(value * 100) / 100; };
    // A row without the amount handed over (stored before it was kept, or
    // received from elsewhere) has nothing to follow the total with.
    const auto givesChange = [](const DocumentPayment *payment) {
        const PaymentType *type = payment->paymentType();
        return type && type->change() && std::abs(payment->received()) > 1e-12;
    };
    double open = cents(due);
    // The fixed payments come off first, wherever they stand in the list, so the cash rows share
    // only the true rest.
    for (Record *row : qAsConst(rows)) {
        if (!givesChange(toT(row)))
            open -= toT(row)->price();
    }
    bool changed = false;
    for (Record *row : qAsConst(rows)) {
        DocumentPayment *payment = toT(row);
        if (!givesChange(payment))
            continue;
        const double received = payment->received();
        // Only what is owed in the direction of the payment can be booked
        // on it: a sale's cash pays at most the sale, a refund's at most
        // the refund.
        double price = 0;
        // With 22.50 open, 10.00 received is booked in full and leaves 12.50 for the next row,
        // while 50.00 received books just 22.50. If the signs differ or nothing is open, the price
        // becomes 0 and all of the received amount is change.
        if ((received > 0 && open > 0) || (received < 0 && open < 0))
            price = std::abs(received) < std::abs(open) ? received : cents(open);
        open -= price;
        // A difference of mere floating-point noise does not touch the row, so settling twice with
        // the same total reports no change.
        if (std::abs(price - payment->price()) > 1e-9) {
            payment->setPrice(price);
            changed = true;
        }
    }
    if (changed && !rows.isEmpty())
        emit dataChanged(index(0, 0), index(rows.size() - 1, columnCount() - 1));
    return changed;
}

double DocumentPaymentModel::paidShare() const
{
    if (rows.isEmpty())
        return 1;
    double paid = 0;
    double all = 0;
    for (Record *row : rows) {
        const DocumentPayment *payment = toT(row);
        all += payment->price();
        // A negative type counts in the whole but not as paid: 30.00 of type 0 beside 70.00 of
        // type -1 gives 0.3.
        if (payment->type() >= 0)
            paid += payment->price();
    }
    // Prices that cancel out, such as 10.00 and -10.00, would divide by zero; they count as fully
    // paid, like an empty list.
    if (qAbs(all) <= 1e-12)
        return 1;
    return paid / all;
}

QDateTime DocumentPaymentModel::maxDueDate() const
{
    // Starting from the present means the result is never in the past: if all due dates are over
    // or missing, it is now.
    QDateTime latest = TimeSource::now();
    for (Record *row : rows) {
        const QDateTime due = toT(row)->dueDate();
        if (due.isValid() && due > latest)
            latest = due;
    }
    return latest;
}

bool DocumentPaymentModel::hasType(int type) const
{
    return findByType(type) != nullptr;
}

DocumentPayment *DocumentPaymentModel::findByType(int type) const
{
    for (Record *row : rows) {
        // Compares the fiscal kind stored in the payment, so it works for a payment whose type row
        // is unknown, unlike isCash().
        if (toT(row)->type() == type)
            return toT(row);
    }
    return nullptr;
}

bool DocumentPaymentModel::hasGuarantor() const
{
    for (Record *row : rows) {
        // A guarantor id that the subject model does not know does not count.
        if (toT(row)->guarantor())
            return true;
    }
    return false;
}

void DocumentPaymentModel::dbDetach()
{
    ChildRows::detach(rows, rowsById);
}

int DocumentPaymentModel::columnCount(const QModelIndex &) const
{
    return 3;
}

QString DocumentPaymentModel::label(const DocumentPayment *payment)
{
    const PaymentType *type = payment->paymentType();
    QString text = type ? type->name() : QString();
    if (const PaymentTerminal *terminal = payment->terminal())
        text += QStringLiteral(", \n") + terminal->name();
    if (!payment->reference().isEmpty())
        text += QStringLiteral(", \nreferenca: ") + payment->reference();
    if (const Subject *guarantor = payment->guarantor())
        text += QStringLiteral(", \ngarant: ") + guarantor->name();
    const QDateTime due = payment->dueDate();
    // Compared by day, so a payment due later today shows no due date.
    if (due.isValid() && due.date() > TimeSource::now().date())
        text += QStringLiteral(", \nDatum valute: ") + QLocale().toString(due.date(), QLocale::ShortFormat);
    return text;
}

QVariant DocumentPaymentModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::FontRole: return QFont();
    case Qt::TextAlignmentRole:
        return column == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::DisplayRole:
    case Qt::DecorationRole: break;
    default: return QVariant();
    }
    const DocumentPayment *payment = at(index.row());
    if (!payment)
        return QVariant();
    if (role == Qt::DecorationRole) {
        if (column != 0)
            return QVariant();
        Record *type = payment->paymentType();
        if (!type)
            return QVariant();
        PaymentTypeModel *types = PaymentTypeModel::instance();
        // The picture comes from the type's own row in the type model, found by pointer;
        // paymentType() hands out that model's records, not copies.
        const int position = types->rows.indexOf(type);
        return types->data(types->index(position, 0), Qt::DecorationRole);
    }
    switch (column) {
    case 0: return label(payment);
    case 1: return QString::number(payment->received(), 'f', 2);
    case 2: {
        const double change = payment->change();
        // With nothing to hand back the cell stays empty instead of showing 0.00; a negative
        // amount, received below booked, is shown.
        return change == 0 ? QVariant() : QVariant(QString::number(change, 'f', 2));
    }
    default: return QVariant();
    }
}

QVariant DocumentPaymentModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return tr("vrsta");
    case 1: return tr("iznos");
    case 2: return tr("kusur");
    default: return QVariant();
    }
}
