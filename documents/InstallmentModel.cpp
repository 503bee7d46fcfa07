/*
 * Reads one document's installments in id order and shows them as a table that cannot be edited.
 * load() fetches the rows first and touches the model only when the read succeeded; the ChildRows
 * helpers do the database work and the base template holds the rows. Cells are taken straight from
 * the records, so the table and sum() work on the same values.
 */
#include "InstallmentModel.h"

#include "ChildRows.h"

#include <QFont>

InstallmentModel::InstallmentModel(QObject *parent)
    : SyncTableTemplate<Installment>(parent)
{
    setObjectName(QStringLiteral("InstallmentModel"));
}

InstallmentModel::~InstallmentModel() = default;

void InstallmentModel::setDocumentId(int documentId)
{
    // The signal depends on the helper's answer, so a call it reports as no change stays silent.
    if (ChildRows::setDocumentId(this, rows, m_documentId, documentId))
        emit documentIdChanged(documentId);
}

double InstallmentModel::sum() const
{
    double total = 0;
    // No rows give 0, and a null amount counts as 0.
    for (Record *row : rows)
        total += row->value(QStringLiteral("amount")).toDouble();
    return total;
}

void InstallmentModel::load(int documentId)
{
    qDebug() << objectName() << "Učitavanje rata...";
    QList<Installment *> loaded;
    QString error;
    if (!ChildRows::select(QStringLiteral("SELECT * FROM installment where document_id = ? ORDER BY id ASC"),
                           {documentId}, loaded, &error)) {
        qCritical() << objectName() << "Greska ucitavanja rata iz baze" << error;
        return;
    }
    // The id moves before the rows are swapped, so a slot called directly by documentIdChanged
    // runs ahead of the new rows.
    setDocumentId(documentId);
    resetToIndex(ChildRows::byId(loaded));
}

void InstallmentModel::dbDetach()
{
    ChildRows::detach(rows, rowsById);
}

int InstallmentModel::columnCount(const QModelIndex &) const
{
    // Has to agree with the column check in data() and with the cases 0 to 6 there and in
    // headerData().
    return 7;
}

QVariant InstallmentModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() > 6)
        return QVariant();
    const int column = index.column();
    if (role == Qt::TextAlignmentRole) {
        switch (column) {
        case 2:
        case 5:
        case 6: return int(Qt::AlignHCenter | Qt::AlignVCenter);
        default: return int(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    if (role == Qt::FontRole) {
        if (column == 6)
            return QVariant();
        QFont font;
        if (column == 3)
            font.setWeight(QFont::Bold);
        return font;
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    const Installment *row = at(index.row());
    if (!row)
        return QVariant();
    switch (column) {
    case 0: return row->id();
    case 1: return row->value(QStringLiteral("document_id"));
    case 2: return row->value(QStringLiteral("due_date"));
    // Text with two decimals, so 12.5 shows as 12.50; sum() still adds the unrounded amounts.
    case 3: return QString::number(row->value(QStringLiteral("amount")).toDouble(), 'f', 2);
    case 4: return row->value(QStringLiteral("payment_date"));
    case 5: return row->value(QStringLiteral("note")).toString();
    // Column 6 is derived from the payment date: 0 while it is null, 2 once it is set.
    default: return row->value(QStringLiteral("payment_date")).isNull() ? 0 : 2;
    }
}

QVariant InstallmentModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return tr("id");
    case 1: return tr("dokument id");
    case 2: return tr("datum rate");
    case 3: return tr("iznos");
    case 4: return tr("datum plaćanja");
    case 5: return tr("napomena");
    case 6: return tr("plaćena");
    default: return QVariant();
    }
}

Qt::ItemFlags InstallmentModel::flags(const QModelIndex &) const
{
    return Qt::ItemIsEnabled;
}
