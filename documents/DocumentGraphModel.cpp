/*
 * Holds the relations whose parent is one document, shows each as a block of text and stamps the
 * parent id on them when they are saved. The id in m_documentId comes from setDocumentId() alone:
 * load() reads the rows of the id it is given but does not remember it, so the owner has to set it
 * before dbSave().
 */
#include "DocumentGraphModel.h"

#include "Baza.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

DocumentGraphModel::DocumentGraphModel(QObject *parent)
    : SyncTableTemplate<DocumentGraph>(parent)
{
    setObjectName(QStringLiteral("DocumentGraphModel"));
}

DocumentGraphModel::~DocumentGraphModel() = default;

void DocumentGraphModel::setDocumentId(int documentId)
{
    // Returning on an unchanged id leaves the rows untouched and the signal silent.
    if (documentId == m_documentId)
        return;
    for (Record *row : qAsConst(rows))
        row->setValue(QStringLiteral("parent_id"), documentId);
    setObjectName(objectName() + QStringLiteral(" - ") + QString::number(documentId));
    m_documentId = documentId;
    emit documentIdChanged(documentId);
}

void DocumentGraphModel::load(int documentId)
{
    qDebug() << objectName() << "Učitavanje relacija za dokument" << documentId;
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT * FROM document_graph where parent_id = :id"));
    query.bindValue(QStringLiteral(":id"), documentId);
    // A failed query leaves the present rows in place.
    if (!execQuery(query)) {
        qCritical() << objectName() << "Greska ucitavanja relacija za dokument " << documentId
                    << query.lastError().text();
        return;
    }
    QMap<int, Record *> index;
    while (query.next()) {
        auto *row = new DocumentGraph;
        row->fromSqlRecord(query.record());
        // Rows are keyed by id. Should an id come twice, the earlier object is deleted and the
        // later one takes its slot; on first use the slot is null and the delete does nothing.
        Record *&slot = index[row->id()];
        delete slot;
        slot = row;
    }
    resetToIndex(index);
}

bool DocumentGraphModel::dbSave()
{
    // Rows appended after setDocumentId() have not been given the parent yet, so it is written to
    // all of them here.
    for (Record *row : qAsConst(rows))
        static_cast<DocumentGraph *>(row)->setParentId(m_documentId);
    return SyncTableTemplate<DocumentGraph>::dbSave();
}

int DocumentGraphModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant DocumentGraphModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    const DocumentGraph *row = at(index.row());
    if (!row)
        return QVariant();
    switch (index.column()) {
    case 0: {
        // The version is read as seconds since 1970. A row may show as "id: 4 (refund 9)", then
        // its local time, then "name (1.00)".
        const QString when =
            QDateTime::fromSecsSinceEpoch(row->version()).toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        return QStringLiteral("id: ") + QString::number(row->id()) + QStringLiteral(" (") + row->layer()
               + QLatin1Char(' ') + QString::number(row->childId()) + QStringLiteral(")\n") + when
               + QLatin1Char('\n') + row->name() + QStringLiteral(" (") + QString::number(row->weight(), 'f', 2)
               + QLatin1Char(')');
    }
    case 1: return row->layer();
    case 2: return row->parentId();
    case 3: return row->childId();
    case 4: return row->name();
    case 5: return row->weight();
    case 6: return row->version();
    default: return QVariant();
    }
}

QVariant DocumentGraphModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return tr("id");
    case 1: return tr("layer");
    case 2: return tr("parent");
    case 3: return tr("child");
    case 4: return tr("name");
    case 5: return tr("weight");
    case 6: return tr("version");
    default: return QVariant();
    }
}

Qt::ItemFlags DocumentGraphModel::flags(const QModelIndex &index) const
{
    // Calls the Qt base directly: rows can be selected but not edited, whatever the template would
    // answer.
    return QAbstractItemModel::flags(index);
}
