/*
 * Holds the tax rows and derives from them the map of fiscal group to percent. load() rebuilds the
 * map after a read that brought rows, and generateFiscalMap() can also be called by itself. The
 * map is all or nothing: one group with two different percents empties it. Server rows pass
 * through update(), which completes them from the held rows during the merge.
 */
#include "TaxModel.h"

TaxModel::TaxModel(QObject *parent)
    : CachedModel<Tax>(parent)
{
    setObjectName(QStringLiteral("TaxModel"));
}

TaxModel::~TaxModel()
{
    fiscalMap.clear();
}

TaxModel *TaxModel::instance()
{
    return shared<TaxModel>();
}

void TaxModel::load()
{
    // A failed read or an empty table returns before the map is rebuilt, so load() leaves its
    // earlier content alone.
    if (!loadRows(QStringLiteral("SELECT * FROM tax"), "Učitavanje poreza...", "Greska ucitavanja poreza iz baze"))
        return;
    if (rows.isEmpty())
        return;
    if (!generateFiscalMap())
        qWarning() << objectName() << "Porezi na racunaru nisu ispravno mapirani sa fiskalnim stopama";
}

bool TaxModel::generateFiscalMap()
{
    fiscalMap.clear();
    bool conflict = false;
    for (Record *row : qAsConst(rows)) {
        const Tax *tax = static_cast<Tax *>(row);
        const int group = tax->taxGroup();
        // A rate without a group is left out but is no conflict, so the result can be true while
        // some rates are missing from the map.
        if (group < 0) {
            qDebug() << objectName() << tax->name() << "Nema mapiranu poresku stopu na fiskalnom";
            continue;
        }
        // The first row of a group sets its percent and later rows are only compared with it. For
        // one group, 17 and 17.001 both print "17.00" and agree, while 17 and 10 conflict.
        auto found = fiscalMap.constFind(group);
        if (found == fiscalMap.constEnd()) {
            fiscalMap.insert(group, tax->percent());
            continue;
        }
        // Percents agree when they print alike with two decimals.
        if (QString::number(found.value(), 'f', 2) != QString::number(tax->percent(), 'f', 2)) {
            qWarning() << objectName() << tax->name()
                       << "Nije ispravna fiskalna grupa jer sa istom oznakom postoji druga vrijednost poreza";
            // The loop goes on after a conflict so that every clashing row gets its warning.
            conflict = true;
        }
    }
    // A map kept after a conflict would hold whichever percent came first in row order.
    if (conflict) {
        fiscalMap.clear();
        return false;
    }
    return true;
}

void TaxModel::update(const QJsonArray &array, bool replace)
{
    // A server row may leave out columns the held row has (its group): it
    // keeps them, and counts as read from the table.
    mergeArray(array, replace, [this](Tax *incoming) {
        // A row whose id is new has nothing to take over and keeps the state it came with.
        Record *held = rowsById.value(incoming->id());
        if (!held)
            return;
        incoming->fillMissing(*held);
        incoming->setState(Record::InStep);
    });
}

int TaxModel::columnCount(const QModelIndex &) const
{
    return 5;
}

// Examples: 0 gives "A (0)", 1 gives "B (1)" and 66, a character code, gives "B (66)". A row
// without a group passes -1 and gives "@ (-1)".
QString TaxModel::groupLabel(int group)
{
    // Groups above 47 are the label's own character code; the others count
    // from 'A', the code taken as a signed byte as the devices do.
    const QChar mark = group > 47 ? QChar(group) : QChar(QLatin1Char(char(65 + group)));
    return QString(mark) + QStringLiteral(" (") + QString::number(group) + QLatin1Char(')');
}

QVariant TaxModel::data(const QModelIndex &index, int role) const
{
    const int column = index.column();
    // Alignment depends on the column alone, so it is answered before the record is looked up.
    if (role == Qt::TextAlignmentRole) {
        switch (column) {
        case 0:
        case 2:
        case 4:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case 3:
            return int(Qt::AlignHCenter | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const Tax *tax = at(index.row());
    if (!tax)
        return QVariant();
    switch (column) {
    case 0: return tax->id();
    case 1: return groupLabel(tax->taxGroup());
    // Text in both roles: a rate of 17 reads "17.00" for editing as well.
    case 2: return QString::number(tax->percent(), 'f', 2);
    case 3: return tax->name();
    case 4: return tax->value(QStringLiteral("version"));
    default: return QVariant();
    }
}

QVariant TaxModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return tr("id");
    case 1: return tr("grupa");
    case 2: return tr("procenat");
    case 3: return tr("porez");
    case 4: return tr("verzija");
    default: return QVariant();
    }
}
