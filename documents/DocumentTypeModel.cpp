/*
 * Keeps the document types in one shared model and answers lookups by id, with a fallback for
 * unknown ids. load() fills the rows in id order, which defaultType() relies on, and data() serves
 * the views from those same rows.
 */
#include "DocumentTypeModel.h"

#include "DocumentsResources.h"

#include <QFile>

DocumentTypeModel::DocumentTypeModel(QObject *parent)
    : CachedModel<DocumentType>(parent)
{
    DocumentsResources::ensure();
    setObjectName(QStringLiteral("DocumentTypeModel"));
}

DocumentTypeModel::~DocumentTypeModel() = default;

DocumentTypeModel *DocumentTypeModel::instance()
{
    return shared<DocumentTypeModel>();
}

void DocumentTypeModel::load()
{
    // On a failed read nothing further is done here, so the debug listing below runs only for rows
    // that were loaded.
    if (!loadRows(QStringLiteral("SELECT * FROM document_type ORDER BY ID, active ASC"),
                  "Učitavanje vrsta dokumenata...", "Greska ucitavanja vrsta dokumenata iz baze"))
        return;
    if (recordDebugEnabled()) {
        for (Record *row : qAsConst(rows))
            qDebug() << objectName() << row;
    }
}

DocumentType *DocumentTypeModel::type(int id) const
{
    return toT(rowsById.value(id));
}

DocumentType *DocumentTypeModel::defaultType() const
{
    // The first row is the lowest id only because load() sorts by ID; another sort order would
    // change the default type.
    return rows.isEmpty() ? nullptr : toT(rows.first());
}

DocumentType *DocumentTypeModel::typeOrDefault(int id) const
{
    DocumentType *found = type(id);
    return found ? found : defaultType();
}

QIcon DocumentTypeModel::iconOf(const QString &kind)
{
    // Being static, this can run before any model was constructed, so it cannot count on the
    // constructor having registered the resources.
    DocumentsResources::ensure();
    const QString own = QStringLiteral(":/RES/document/") + kind + QStringLiteral(".png");
    if (!kind.isEmpty() && QFile::exists(own))
        return QIcon(own);
    return QIcon(QStringLiteral(":/RES/Invoice.png"));
}

int DocumentTypeModel::columnCount(const QModelIndex &) const
{
    return 3;
}

QVariant DocumentTypeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::DecorationRole))
        return QVariant();
    const DocumentType *type = at(index.row());
    if (!type)
        return QVariant();
    if (role == Qt::DecorationRole)
        return iconOf(type->type());
    switch (index.column()) {
    case 0: return type->id();
    case 1: return type->name();
    case 2: return type->active();
    default: return QVariant();
    }
}
