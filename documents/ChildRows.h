#pragma once

#include "Baza.h"
#include "Record.h"
#include "SqlQuery.h"
#include "StatementCache.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

#include <memory>

// What the models of a document's own rows (payments, installments, access
// events) share: reading rows by bound values on the calling thread's
// connection, naming the model after the documents it served, and turning
// rows into unsaved copies for a copy of the document.
namespace ChildRows {

// Runs the statement with its bound values; every result row becomes a new
// T in result order. False, with the database's text in error, when the
// statement fails; nothing is created then.
template<typename T>
bool select(const QString &statement, const QVariantList &values, QList<T *> &rows, QString *error)
{
    // The same few shapes are read again and again (a checkpoint reads a
    // subject's last event at every tap): the statement is kept prepared.
    bool ran = false;
    const std::shared_ptr<QSqlQuery> kept = StatementCache::prepared(Baza::instance()->database(), statement, &ran);
    QSqlQuery &query = *kept;
    if (ran) {
        query.setForwardOnly(true);
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        ran = execQuery(query);
    }
    if (!ran) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    // Read to its end: a kept statement holds no snapshot afterwards.
    while (query.next()) {
        T *row = new T;
        row->fromSqlRecord(query.record());
        rows.append(row);
    }
    return true;
}

// The rows by id; of two rows with one id the later one wins.
template<typename T>
QMap<int, Record *> byId(const QList<T *> &rows)
{
    QMap<int, Record *> index;
    for (T *row : rows) {
        Record *record = row;
        auto found = index.find(record->id());
        if (found != index.end()) {
            delete found.value();
            found.value() = record;
        } else {
            index.insert(record->id(), record);
        }
    }
    return index;
}

// Writes the document id into every row. True when the id is new to the
// model, which then remembers it in `current` and carries it in its object
// name: log lines of a model name every document it has served.
inline bool setDocumentId(QObject *model, const QList<Record *> &rows, int &current, int documentId)
{
    for (Record *row : rows)
        row->setValue(QStringLiteral("document_id"), documentId);
    if (documentId == current)
        return false;
    model->setObjectName(model->objectName() + QStringLiteral(" - ") + QString::number(documentId));
    current = documentId;
    return true;
}

// The rows leave their document and become new rows: the next save inserts
// them under the document id they are then given. No row keeps an id, so
// none keeps an entry in the id index either.
inline void detach(const QList<Record *> &rows, QMap<int, Record *> &rowsById)
{
    for (Record *row : rows) {
        row->removeValue(QStringLiteral("document_id"));
        row->dbDetach();
    }
    rowsById.clear();
}

} // namespace ChildRows
