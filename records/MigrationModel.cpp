/*
 * Presents the applied database versions as a two-column table. load() builds the new rows aside,
 * swaps them in during a model reset and releases the old ones afterwards, while data() formats a
 * row's version and time for display.
 */
#include "MigrationModel.h"

#include "Baza.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

MigrationModel::MigrationModel(QObject *parent)
    : SyncTableTemplate<Migration>(parent)
{
    setObjectName(QStringLiteral("MigrationModel"));
}

int MigrationModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant MigrationModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    const Migration *row = at(index.row());
    if (!row)
        return QVariant();
    if (index.column() == 0)
        return row->value(QStringLiteral("version"));
    // Seconds since the epoch, shown in local time. Null or unreadable text also becomes 0 and
    // leaves the cell empty instead of showing 1970.
    const qint64 applied = row->value(QStringLiteral("apply_time")).toLongLong();
    if (applied == 0)
        return QVariant();
    return QDateTime::fromSecsSinceEpoch(applied).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QVariant MigrationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return SyncTableTemplate<Migration>::headerData(section, orientation, role);
    switch (section) {
    case 0: return tr("Verzija");
    case 1: return tr("Primijenjeno");
    default: return QVariant();
    }
}

Migration *MigrationModel::version(const QString &version) const
{
    return find(QStringLiteral("version"), version);
}

void MigrationModel::load()
{
    qDebug() << objectName() << "Ucitavam zapise";
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    query.setForwardOnly(true);
    // A failed query returns before the reset, so the rows loaded earlier stay in place.
    if (!query.exec(QStringLiteral("SELECT * FROM migration"))) {
        qCritical() << objectName() << query.lastError().text();
        return;
    }
    // The map sorts the rows by version as text, so "10" comes before "9".
    QMap<QString, Record *> byVersion;
    while (query.next()) {
        auto *row = new Migration;
        row->fromSqlRecord(query.record());
        const QString key = row->value(QStringLiteral("version")).toString();
        // When a version occurs twice the later row wins; for a new key this deletes a null
        // pointer, which does nothing.
        delete byVersion.value(key);
        byVersion.insert(key, row);
    }
    qDebug() << objectName() << "Model Reset, oldSize/newsize" << rows.size() << byVersion.size();
    beginResetModel();
    QList<Record *> old;
    old.swap(rows);
    // The id index is left empty, as these rows are looked up by version.
    rowsById.clear();
    rows = byVersion.values();
    for (Record *row : qAsConst(rows))
        row->addObserver(this);
    endResetModel();
    // Released only after the reset has ended, when the model no longer hands out the old rows.
    for (Record *row : qAsConst(old))
        releaseRow(row);
}
