/*
 * Loads the documents with status 'ok' that match a condition, in ascending id order, and resets
 * the model to them through an index by id.
 */
#include "OrderDocumentModel.h"

OrderDocumentModel::OrderDocumentModel(QObject *parent)
    : DocumentModel(parent)
{
}

OrderDocumentModel::~OrderDocumentModel() = default;

void OrderDocumentModel::load(const QString &where)
{
    SqlCondition parsed;
    if (condition(where, &parsed))
        load(parsed);
}

void OrderDocumentModel::load(const SqlCondition &where)
{
    qDebug() << objectName() << "Učitavanje narudžbi";
    QList<Document *> loaded;
    // A failed query returns before the reset, so the model is not reset to an empty index.
    if (!selectDocuments(where, QStringLiteral(" AND status = 'ok' ORDER BY id ASC"), {}, &loaded,
                         "Greska ucitavanja nezavrsenih dokumenata"))
        return;
    QMap<int, Record *> index;
    for (Document *document : qAsConst(loaded))
        enter(index, document);
    resetToIndex(index);
}
