#pragma once

#include "Baza.h"
#include "SyncTableTemplate.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

// The loading and merging that every cached master-data model shares: the
// SELECT runs on the calling thread's connection, the rows are gathered by
// id (a later row of an id replaces an earlier one) and the model is reset
// onto them in ascending id order on its own thread; server rows are
// gathered the same way and handed to the template's merge.
template<typename T>
class CachedModel : public SyncTableTemplate<T>
{
public:
    explicit CachedModel(QObject *parent = nullptr)
        : SyncTableTemplate<T>(parent)
    {
    }

    ~CachedModel() override
    {
        if (slot() == this)
            slot() = nullptr;
    }

    // The process-wide model of this record type when one exists, without
    // creating it.
    static CachedModel *existing() { return slot(); }

protected:
    // The process-wide model: stored in its slot before it loads, so code
    // that runs during the load finds it.
    template<typename M>
    static M *shared()
    {
        if (!slot()) {
            M *model = new M;
            slot() = model;
            model->load();
        }
        return static_cast<M *>(slot());
    }

    // A component may put a model of its own in the slot while it is empty;
    // that one is not loaded from the database.
    static bool registerShared(CachedModel *model)
    {
        if (slot())
            return false;
        slot() = model;
        return true;
    }

    enum LoadLog { TextBefore, TextWithCount };

    // False (with a critical line) when the SELECT failed; the rows stay.
    // Texts that select rows are bound values, never part of the statement.
    bool loadRows(const QString &statement, const char *loadText, const char *errorText, LoadLog log = TextBefore,
                  const QVariantList &values = QVariantList())
    {
        const QString name = this->objectName();
        if (log == TextBefore)
            qDebug() << name << loadText;
        QSqlQuery query = sqlQuery(Baza::instance()->database());
        query.setForwardOnly(true);
        bool ran = false;
        if (values.isEmpty()) {
            ran = query.exec(statement);
        } else if (query.prepare(statement)) {
            for (const QVariant &v : values)
                query.addBindValue(v);
            ran = execQuery(query);
        }
        if (!ran) {
            qCritical() << name << errorText << query.lastError().text();
            return false;
        }
        if (log == TextWithCount)
            qDebug() << name << loadText << query.size();
        QMap<int, Record *> index;
        while (query.next()) {
            T *row = new T;
            row->fromSqlRecord(query.record());
            keep(index, row);
            if (row->id() < this->lowestId)
                this->lowestId = row->id();
        }
        this->runOnModelThread([this, &index] { this->resetToIndex(index); });
        return true;
    }

    // One new row per element of a server array, then the template's merge.
    // prepare() sees each kept row before the merge.
    template<typename Prepare>
    void mergeArray(const QJsonArray &array, bool replace, Prepare prepare)
    {
        QMap<int, Record *> gathered;
        for (const QJsonValue &element : array) {
            T *row = new T;
            row->fromJson(element.toObject());
            keep(gathered, row);
        }
        QMap<int, T *> incoming;
        for (auto it = gathered.constBegin(); it != gathered.constEnd(); ++it) {
            T *row = static_cast<T *>(it.value());
            prepare(row);
            incoming.insert(it.key(), row);
        }
        this->mergeRecords(incoming, replace);
    }

    void mergeArray(const QJsonArray &array, bool replace)
    {
        mergeArray(array, replace, [](T *) {});
    }

private:
    static CachedModel *&slot()
    {
        static CachedModel *model = nullptr;
        return model;
    }

    static void keep(QMap<int, Record *> &index, T *row)
    {
        Record *record = row;
        auto found = index.find(record->id());
        if (found == index.end()) {
            index.insert(record->id(), record);
            return;
        }
        delete found.value();
        found.value() = record;
    }
};
