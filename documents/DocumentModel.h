#pragma once

#include "Document.h"
#include "SqlCondition.h"
#include "SyncTableTemplate.h"

#include <QJsonArray>

// Whole documents in six columns (id, type, date, description, status,
// total), loaded from the table or from JSON.
class DocumentModel : public SyncTableTemplate<Document>
{
    Q_OBJECT

public:
    explicit DocumentModel(QObject *parent = nullptr);
    ~DocumentModel() override;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public slots:
    void loadJson(QJsonArray array);

protected:
    // The documents of "SELECT * FROM document WHERE <condition><tail>",
    // each with its own rows, by id; false (with a critical line) when the
    // SELECT failed. The tail's placeholders take tailValues after the
    // condition's values.
    bool selectDocuments(const SqlCondition &condition, const QString &tail, const QVariantList &tailValues,
                         QList<Document *> *loaded, const char *errorText);
    // A map of documents by id where a later one of an id replaces (and
    // deletes) the earlier one.
    static void enter(QMap<int, Record *> &index, Document *document);
    // The text condition of a slot, refused unless it has the fixed form
    // DocumentCondition knows.
    bool condition(const QString &where, SqlCondition *parsed) const;
};
