/*
 * Loads the access events of one document into a table model and runs single-row look-ups over the
 * whole table, both through ChildRows::select. loadTable and setDocumentId are independent: the
 * first reads rows, the second only marks the rows already held.
 */
#include "AccessModel.h"

#include "ChildRows.h"

namespace {
// A failed statement and an empty result both give null, and no error text is passed on. Rows
// after the first are deleted, so the caller owns just the one returned.
Access *firstRow(const QString &statement, const QVariantList &values = QVariantList())
{
    QList<Access *> found;
    if (!ChildRows::select(statement, values, found, nullptr) || found.isEmpty())
        return nullptr;
    Access *first = found.takeFirst();
    qDeleteAll(found);
    return first;
}
}

AccessModel::AccessModel(QObject *parent)
    : SyncTableTemplate<Access>(parent)
{
    setObjectName(QStringLiteral("AccessModel"));
}

AccessModel::~AccessModel() = default;

void AccessModel::loadTable(int document_id)
{
    qDebug() << objectName() << "Učitavanje stavki za dokument" << document_id;
    QList<Access *> loaded;
    QString error;
    if (!ChildRows::select(QStringLiteral("SELECT * FROM access where document_id = ?"), {document_id}, loaded,
                           &error)) {
        qCritical() << objectName() << "Greska ucitavanja pristupa za dokument " << document_id << error;
        return;
    }
    resetToIndex(ChildRows::byId(loaded));
}

void AccessModel::setDocumentId(int documentId)
{
    // The rows get the id even when the model already has it, which matters after clearDocumentId;
    // only the signal depends on a change.
    if (ChildRows::setDocumentId(this, rows, m_documentId, documentId))
        emit documentIdChanged(documentId);
}

void AccessModel::clearDocumentId()
{
    ChildRows::detach(rows, rowsById);
}

Access *AccessModel::lastGranted(int subjectId)
{
    // The highest id stands for the latest event. Without a match max(id) is NULL, which equals no
    // id, so the result is empty.
    return firstRow(QStringLiteral(" SELECT * from access where id = (SELECT max(id) FROM access "
                                   "where granted = 1 and subject_id = ?)"),
                    {subjectId});
}

Access *AccessModel::lastAccess()
{
    return firstRow(QStringLiteral(" SELECT * from access where id = (SELECT max(id) FROM access)"));
}

Access *AccessModel::firstUnsynced()
{
    // The same event comes back until its remote_id is set, then the next higher id follows.
    return firstRow(QStringLiteral(" SELECT * from access where id = (SELECT min(id) FROM access "
                                   "where remote_id IS NULL)"));
}

int AccessModel::columnCount(const QModelIndex &) const
{
    return 9;
}

QVariant AccessModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const Access *row = at(index.row());
    if (!row)
        return QVariant();
    switch (index.column()) {
    case 0: return row->id();
    case 1: return row->name();
    default: return QVariant();
    }
}
