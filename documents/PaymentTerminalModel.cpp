/*
 * Loads all payment terminals into a table model, merges JSON updates into them and serves their
 * columns to views. Views usually share one model through instance, while lookups by id go through
 * the index the base class keeps.
 */
#include "PaymentTerminalModel.h"

#include "DocumentsResources.h"

#include <QIcon>

PaymentTerminalModel::PaymentTerminalModel(QObject *parent)
    : CachedModel<PaymentTerminal>(parent)
{
    DocumentsResources::ensure();
    setObjectName(QStringLiteral("PaymentTerminalModel"));
}

PaymentTerminalModel::~PaymentTerminalModel() = default;

PaymentTerminalModel *PaymentTerminalModel::instance()
{
    return shared<PaymentTerminalModel>();
}

void PaymentTerminalModel::load()
{
    // Deleted terminals are loaded too, so leaving them out is up to the lists that show the
    // model.
    loadRows(QStringLiteral("SELECT * FROM payment_terminal"), "Učitavanje platnih terminala...",
             "Greska ucitavanja platnih terminala iz baze");
}

PaymentTerminal *PaymentTerminalModel::terminal(int id) const
{
    return toT(rowsById.value(id));
}

void PaymentTerminalModel::update(const QJsonArray &array, bool replace)
{
    qDebug() << objectName() << "json update" << array.size();
    mergeArray(array, replace);
}

int PaymentTerminalModel::columnCount(const QModelIndex &) const
{
    // Must agree with the cases in data: a column beyond them would show empty.
    return 5;
}

QVariant PaymentTerminalModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DecorationRole) {
        if (index.column() == 1 && at(index.row()))
            return QIcon(QStringLiteral(":/RES/Payment.png"));
        return QVariant();
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    const PaymentTerminal *terminal = at(index.row());
    if (!terminal)
        return QVariant();
    switch (index.column()) {
    case 0: return terminal->id();
    case 1: return terminal->value(QStringLiteral("name"));
    case 2: return terminal->value(QStringLiteral("subject_id"));
    // Converted so that a NULL mark reads 0 and passes a filter on "0", where the raw value would
    // show as empty text.
    case 3: return terminal->value(QStringLiteral("deleted")).toInt();
    case 4: return terminal->value(QStringLiteral("version")).toInt();
    default: return QVariant();
    }
}
