/*
 * Loads documents from SQL or JSON and presents them in six columns. On the SQL path condition()
 * turns a text into a parsed SqlCondition, and selectDocuments() runs it and appends the documents
 * to the caller's list without touching the model's own rows. On the JSON path loadJson() builds
 * the documents itself. It passes them through enter(), which leaves one per id, and then hands
 * the finished map to the base, which replaces the rows.
 */
#include "DocumentModel.h"

#include "Baza.h"
#include "DocumentCondition.h"
#include "DocumentType.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

DocumentModel::DocumentModel(QObject *parent)
    : SyncTableTemplate<Document>(parent)
{
    setObjectName(QStringLiteral("DocumentModel"));
}

DocumentModel::~DocumentModel() = default;

int DocumentModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 6;
}

QVariant DocumentModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    Document *document = at(index.row());
    if (!document)
        return QVariant();
    switch (index.column()) {
    case 0: return document->id();
    case 1: {
        const DocumentType *type = document->documentType();
        return type ? type->name() : QStringLiteral("?");
    }
    case 2: return document->issueDate();
    case 3: return document->anyDescription();
    // A sale whose receipt is under way is open, and the device's.
    case 4: return document->isFiscalPending() ? QStringLiteral("open (čeka fiskalni uređaj)") : document->status();
    // A document without a line model shows 0.00; total() is not asked then.
    case 5:
        // Money in the one form the sales screen shows it ("3.00", not the
        // locale's "3"), whatever the view's locale.
        return QString::number(document->documentItemModel() ? document->total() : 0.0, 'f', 2);
    default: return QVariant();
    }
}

QVariant DocumentModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    static const char *headers[] = {"id", "vrsta", "datum", "opis", "status", "ukupno"};
    // The bound must follow the length of headers, and the names must stay ASCII for fromLatin1().
    if (section < 0 || section >= 6)
        return QVariant();
    return QString::fromLatin1(headers[section]);
}

void DocumentModel::enter(QMap<int, Record *> &index, Document *document)
{
    auto found = index.find(document->id());
    if (found != index.end()) {
        Record *earlier = found.value();
        // The slot takes the new document before the old one is deleted, so the map never holds a
        // dangling pointer. An earlier document that still has observers stays alive for them.
        found.value() = document;
        if (earlier->observerCount() == 0)
            delete static_cast<Document *>(earlier);
        return;
    }
    index.insert(document->id(), document);
}

void DocumentModel::loadJson(QJsonArray array)
{
    qDebug() << objectName() << "json update" << array.size();
    QMap<int, Record *> index;
    // Of two elements with id 7, the one later in the array stays. An element that is not an
    // object still makes a document, from an empty object.
    for (const QJsonValue &element : qAsConst(array)) {
        auto *document = new Document;
        document->fromJson(element.toObject());
        enter(index, document);
    }
    resetToIndex(index);
}

bool DocumentModel::condition(const QString &where, SqlCondition *parsed) const
{
    QString error;
    if (DocumentCondition::parse(where, parsed, &error))
        return true;
    // On false the caller must not use parsed: the text was refused.
    qCritical() << objectName() << "Uslov za ucitavanje dokumenata nije dozvoljen" << error;
    return false;
}

bool DocumentModel::selectDocuments(const SqlCondition &condition, const QString &tail,
                                    const QVariantList &tailValues, QList<Document *> *loaded,
                                    const char *errorText)
{
    QSqlDatabase db = Baza::instance()->database();
    QSqlQuery query = sqlQuery(db);
    query.setForwardOnly(true);
    // The parentheses keep the condition one term, whatever the tail adds after it. The
    // always-true form gives the tail a WHERE clause to continue as well.
    const QString where = condition.isAlwaysTrue() ? QStringLiteral("(1=1)")
                                                   : QStringLiteral("(") + condition.toSql(db) + QLatin1Char(')');
    bool ran = query.prepare(QStringLiteral("SELECT * FROM document where ") + where + tail);
    if (ran) {
        // Placeholders are filled by position, so the condition's values must be bound before the
        // tail's, as in the statement.
        condition.bindValues(query);
        for (const QVariant &v : tailValues)
            query.addBindValue(v);
        ran = execQuery(query);
    }
    if (!ran) {
        qCritical() << objectName() << errorText << query.lastError().text();
        return false;
    }
    // Every document loads its own rows with further statements: the result
    // is read completely first.
    QList<QSqlRecord> records;
    while (query.next())
        records.append(query.record());
    query.finish();
    for (const QSqlRecord &record : qAsConst(records)) {
        // The caller owns the documents appended here.
        auto *document = new Document;
        document->fromSqlRecord(record);
        loaded->append(document);
    }
    return true;
}
