/*
 * Merges the master-data tables of a server reply into the models, one table after another. The
 * constructor builds a list of entries, each pairing a reply key with a model getter, a merge
 * method and a job title; apply() walks that list in order and runs the entries the reply and the
 * command call for. An array is first checked for its shape and then for the kinds of its values,
 * and reaches its model only if both pass. Failed rows and refused tables add up to one count,
 * which apply() returns.
 */
#include "ResponseTables.h"

#include "CardModel.h"
#include "CollectionGraphModel.h"
#include "CollectionItemModel.h"
#include "CollectionModel.h"
#include "ColumnKinds.h"
#include "DeliveryTypeModel.h"
#include "DiscountModel.h"
#include "DocumentOptionModel.h"
#include "FileModel.h"
#include "IdentityTypeModel.h"
#include "ItemBarcodeModel.h"
#include "ItemGraphModel.h"
#include "ItemImageModel.h"
#include "ItemModel.h"
#include "ItemStockModel.h"
#include "PaymentTerminalModel.h"
#include "PaymentTypeModel.h"
#include "ServerReplyCheck.h"
#include "Job.h"
#include "SubjectGraphModel.h"
#include "SubjectModel.h"
#include "TaxExemptModel.h"
#include "TaxModel.h"
#include "UserModel.h"

#include <QDebug>
#include <QJsonArray>

namespace {

// One table's merge: a job named after the counts becomes the model's job
// for the merge and its commit.
template<typename Model, typename Merge>
int mergeInto(Model *model, Merge merge, const QJsonArray &array, bool replace, const QString &name,
              const QString &command, bool countsFailures)
{
    // Only some names carry the command; arg() would warn about the others.
    QString title = name;
    // The row count is taken here, before the merge changes it: a model of 120 rows receiving 3
    // turns "%1 => %2" into "120 => 3". A title without %3 is left as it is by the last
    // replacement.
    title.replace(QLatin1String("%1"), QString::number(model->rowCount()))
        .replace(QLatin1String("%2"), QString::number(array.size()))
        .replace(QLatin1String("%3"), command);
    auto *job = new Job(title);
    model->job = job;
    (model->*merge)(array, replace);
    // Cleared before the job is finished, so the model keeps no pointer to a job that is being
    // released.
    model->job = nullptr;
    const int failed = model->commitErrors;
    // The failures go to one place only: counted ones are returned to the caller, the others are
    // shown on the job and 0 is returned.
    if (!countsFailures)
        job->setErrorCount(failed);
    job->releaseWhenFinished();
    job->finish();
    return countsFailures ? failed : 0;
}

// Builds one entry of the list. The model is passed as a function and asked for at each merge, so
// building the list calls no instance().
template<typename Model, typename Merge>
ResponseTables::Table table(const char *key, const QString &jobName, bool cloneOnly, std::function<Model *()> model,
                            Merge merge, bool countsFailures = true)
{
    ResponseTables::Table t;
    // The key finds the rows in the reply; the table name chosen below picks the columns their
    // values are checked against.
    t.key = QString::fromLatin1(key);
    // Groups are rows of the item table, and both group trees edges of
    // the item graph.
    if (t.key == QLatin1String("collection"))
        t.table = QStringLiteral("item");
    else if (t.key == QLatin1String("collection_graph") || t.key == QLatin1String("collection_item"))
        t.table = QStringLiteral("item_graph");
    else
        t.table = t.key;
    t.jobName = jobName;
    t.cloneOnly = cloneOnly;
    t.countsFailures = countsFailures;
    // Everything is captured by value because the function outlives this call. Changing jobName or
    // countsFailures in the finished entry would therefore not change what the merge does.
    t.merge = [model, merge, jobName, countsFailures](const QJsonArray &array, bool replace, const QString &command) {
        return mergeInto(model(), merge, array, replace, jobName, command, countsFailures);
    };
    return t;
}

// Returns the first problem found, or an empty string when every row fits. Rows are numbered from
// 1 in the text: index 4 with id 17 reads "red 5 (id 17), ...". The caller passes only arrays that
// passed the shape check.
QString kindProblem(const QString &table, const QJsonArray &rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows.at(i).toObject();
        const QString problem = ColumnKinds::problem(table, row);
        if (!problem.isEmpty())
            return QStringLiteral("red %1 (id %2), %3")
                .arg(QString::number(i + 1), row.value(QStringLiteral("id")).toVariant().toString(), problem);
    }
    return QString();
}

} // namespace

// The order of the entries is the order of the merges. The collectionGraph pointer is kept inside
// its entry's function, not owned, so that model must outlive this object.
ResponseTables::ResponseTables(CollectionGraphModel *collectionGraph)
{
    // Names for the cloneOnly argument, to make the entries below readable.
    const bool every = false;
    const bool clone = true;
    m_tables = {
        table<IdentityTypeModel>("identity_type", QStringLiteral("Ažuriranje vrsta identifikacije (%3): %1 => %2"), every,
                                 &IdentityTypeModel::instance, &IdentityTypeModel::loadJson),
        table<SubjectModel>("subject", QStringLiteral("Ažuriranje subjekata (%3): %1 => %2"), every,
                            &SubjectModel::instance, &SubjectModel::loadJson),
        table<SubjectGraphModel>("subject_graph", QStringLiteral("Ažuriranje subjekata (relacije) (%3): %1 => %2"), every,
                                 &SubjectGraphModel::instance, &SubjectGraphModel::loadJson),
        table<PaymentTypeModel>("payment_type", QStringLiteral("Ažuriranje vrsta placanja: %1 => %2"), every,
                                &PaymentTypeModel::instance, &PaymentTypeModel::update),
        table<DiscountModel>("discount", QStringLiteral("Ažuriranje popusta: %1 => %2"), every, &DiscountModel::instance,
                             &DiscountModel::update, false),
        table<TaxModel>("tax", QStringLiteral("Ažuriranje poreza: %1 => %2"), every, &TaxModel::instance, &TaxModel::update),
        table<TaxExemptModel>("tax_exempt", QStringLiteral("Ažuriranje oslobođenja poreza: %1 => %2"), every,
                              &TaxExemptModel::instance, &TaxExemptModel::update),
        table<CollectionModel>("collection", QStringLiteral("Ažuriranje grupa artikala: %1 => %2"), every,
                               &CollectionModel::instance, &CollectionModel::update),
        table<ItemModel>("item", QStringLiteral("Ažuriranje artikala: %1 => %2"), every, &ItemModel::instance,
                         &ItemModel::loadJson),
        table<ItemGraphModel>("item_graph", QStringLiteral("Ažuriranje artikala (relacije): %1 => %2"), every,
                              &ItemGraphModel::instance, &ItemGraphModel::loadJson),
        table<FileModel>("file", QStringLiteral("Ažuriranje fajlova: %1 => %2"), every, &FileModel::instance,
                         &FileModel::loadJson),
        table<ItemImageModel>("item_image", QStringLiteral("Ažuriranje slika artikala (relacije): %1 => %2"), every,
                              &ItemImageModel::instance, &ItemImageModel::loadJson),
        table<DocumentOptionModel>("document_option", QStringLiteral("Ažuriranje opcija za dokumente: %1 => %2"), every,
                                   &DocumentOptionModel::instance, &DocumentOptionModel::loadJson),
        table<DeliveryTypeModel>("delivery_type", QStringLiteral("Ažuriranje načina isporuke: %1 => %2"), clone,
                                 &DeliveryTypeModel::instance, &DeliveryTypeModel::update),
        table<UserModel>("user", QStringLiteral("Ažuriranje korisnika: %1 => %2"), clone, &UserModel::instance,
                         &UserModel::update),
        table<PaymentTerminalModel>("payment_terminal", QStringLiteral("Ažuriranje platnih terminala: %1 => %2"), clone,
                                    &PaymentTerminalModel::instance, &PaymentTerminalModel::update),
        table<CollectionGraphModel>("collection_graph", QStringLiteral("Ažuriranje grupa artikala (stablo) : %1 => %2"),
                                    clone, std::function<CollectionGraphModel *()>([collectionGraph] { return collectionGraph; }),
                                    &CollectionGraphModel::update),
        table<ItemStockModel>("item_stock", QStringLiteral("Ažuriranje zaliha: %1 => %2"), clone, &ItemStockModel::instance,
                              &ItemStockModel::update),
        table<ItemBarcodeModel>("item_barcode", QStringLiteral("Ažuriranje barcode : %1 => %2"), clone,
                                &ItemBarcodeModel::instance, &ItemBarcodeModel::update),
        table<CollectionItemModel>("collection_item", QStringLiteral("Ažuriranje artikala (stablo): %1 => %2"), clone,
                                   &CollectionItemModel::instance, &CollectionItemModel::update),
        table<CardModel>("card", QStringLiteral("Ažuriranje kartica : %1 => %2"), clone, &CardModel::instance,
                         &CardModel::loadJson),
    };
}

// A refused table adds 1 whatever its size, a merged one adds its failed rows: one refused table
// and another with 3 failed rows give 4. Two failed discount rows add nothing.
int ResponseTables::apply(const QJsonObject &reply, const QString &command, QStringList *problems) const
{
    const bool replace = command == QLatin1String("clone");
    int failures = 0;
    for (const Table &t : m_tables) {
        // Clone-only tables are passed over silently under other commands, even when the reply
        // carries them.
        if (t.cloneOnly && !replace)
            continue;
        // A missing key is not an empty table: nothing is merged, so even a clone leaves the
        // stored rows alone.
        if (!reply.contains(t.key))
            continue;
        const QJsonValue value = reply.value(t.key);
        // A push answers its subject and a pull its file under the table's
        // key as one object: that is the command's own member, no rows.
        const bool ownMember = value.isObject()
            && ((command == QLatin1String("push") && t.key == QLatin1String("subject"))
                || (command == QLatin1String("pull") && t.key == QLatin1String("file")));
        if (ownMember) {
            // The merge still runs, with no rows, and its job is shown. Replace is false here,
            // since the command is push or pull, so the empty array removes nothing.
            failures += t.merge(QJsonArray(), replace, command);
            continue;
        }
        // Merged with replace, a wrong value or a row without its id would
        // empty the table or drop the rows it stands for.
        QString problem = ServerReplyCheck::tableProblem(value);
        // A value of the wrong kind would be stored as it came (SQLite) or
        // as 0 (MariaDB): the table is refused with the row named.
        if (problem.isEmpty())
            problem = kindProblem(t.table, value.toArray());
        // A refusal stops only this table; the loop goes on with the next. The reason is logged
        // even when the caller passed no list for it.
        if (!problem.isEmpty()) {
            const QString text = QStringLiteral("Tabela %1 u odgovoru servera odbijena: %2").arg(t.key, problem);
            qCritical().noquote() << text;
            if (problems)
                problems->append(text);
            ++failures;
            continue;
        }
        failures += t.merge(value.toArray(), replace, command);
    }
    // Done once after the loop, because the groups are merged early in the list and their tree
    // edges near its end. It runs on every clone, also when a group table was absent or refused.
    if (replace)
        CollectionModel::instance()->loadTree();
    return failures;
}
