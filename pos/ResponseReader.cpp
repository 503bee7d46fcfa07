/*
 * Reads one server reply into the local database and the live models, and returns how many parts
 * of it failed. read stops at an error for the whole reply; otherwise it takes the store, then the
 * tables, and then what belongs to the command. After a push the pending shifts and documents are
 * marked as confirmed in one transaction and released; after a pull, documents, files, stock and a
 * card are taken in. Reasons for failure travel through the core's lastError, where a later one
 * replaces an earlier one, so the count and the text are separate results.
 */
#include "ResponseReader.h"

#include "Card.h"
#include "Baza.h"
#include "CollectionModel.h"
#include "ColumnKinds.h"
#include "Document.h"
#include "DocumentItemModel.h"
#include "File.h"
#include "Fiscal.h"
#include "FileModel.h"
#include "ItemBarcode.h"
#include "ItemBarcodeModel.h"
#include "ItemStock.h"
#include "ItemStockModel.h"
#include "JSONArrayTableModel.h"
#include "JSONSelector.h"
#include "Job.h"
#include "ObjectProperty.h"
#include "ObjectPropertyModel.h"
#include "PosSync.h"
#include "ReplyColumns.h"
#include "ResponseTables.h"
#include "ServerDocumentReader.h"
#include "ServerReplyCheck.h"
#include "Shift.h"
#include "SqlTransaction.h"
#include "Subject.h"
#include "SubjectModel.h"
#include "TimeSource.h"
#include "Updater.h"

#include <QAbstractItemView>
#include <QDebug>
#include <QMutexLocker>

ResponseReader::ResponseReader(PosSync *core)
    : m_core(core)
    , m_name(core->objectName())
{
}

int ResponseReader::read(const QJsonObject &reply, const QString &command)
{
    qDebug().noquote() << m_name << "Lokacija: " << reply.value(QStringLiteral("id")).toInt()
                       << reply.value(QStringLiteral("name")).toString();
    if (reply.contains(QStringLiteral("error"))) {
        // An error for the whole reply ends the reading before anything is stored and counts as
        // one failure.
        m_core->setLastError(ReplyColumns::errorText(reply.value(QStringLiteral("error"))));
        return 1;
    }
    if (reply.contains(QStringLiteral("message")))
        qWarning().noquote() << m_name << reply.value(QStringLiteral("message")).toString();
    int failures = 0;
    const QJsonObject time = reply.value(QStringLiteral("time")).toObject();
    // A time error counts as one failure, but the rest of the reply is still read.
    if (time.contains(QStringLiteral("error"))) {
        m_core->setLastError(ReplyColumns::errorText(time.value(QStringLiteral("error"))));
        failures = 1;
    }
    if (reply.contains(QStringLiteral("store"))) {
        const QJsonValue store = reply.value(QStringLiteral("store"));
        // A store without an id is accepted, as is one whose id is a number. An id of another type
        // is refused, because toInt() would read it as 0.
        if (store.isObject() && (!store.toObject().contains(QStringLiteral("id"))
                                 || store.toObject().value(QStringLiteral("id")).isDouble())) {
            readStore(store.toObject());
        } else {
            // Read as empty it would blank the till's own store subject.
            refuse(QStringLiteral("Magacin u odgovoru servera nije ispravan objekat, nije preuzet"));
            ++failures;
        }
    }
    QStringList problems;
    failures += ResponseTables(m_core->collectionGraph()).apply(reply, command, &problems);
    // Only the last problem reaches lastError; the count still covers each failure that apply
    // returned.
    if (!problems.isEmpty())
        m_core->setLastError(problems.last());
    // The tables above are applied for each command. A command other than these two ends with
    // them.
    if (command == QLatin1String("push"))
        failures += readPush(reply);
    else if (command == QLatin1String("pull"))
        failures += readPull(reply);
    return failures;
}

void ResponseReader::refuse(const QString &reason)
{
    // Sets the reason only; adding to the failure count is left to the caller.
    m_core->setLastError(reason);
}

// ------------------------------------------------------------ store

void ResponseReader::readStore(const QJsonObject &store)
{
    const int configured = m_core->storeId();
    const int received = store.value(QStringLiteral("id")).toInt();
    // A missing id reads as 0 and is no mismatch. With 3 configured and 5 received, the mismatch
    // is logged and the updater, if there is one, is asked to migrate from 3 to 5.
    if (received != 0 && received != configured) {
        qCritical().noquote() << m_name << "Aplikacija je podešena na pogrešan magacin" << configured << " umjesto "
                              << received;
        if (Updater::hasInstance())
            Updater::instance()->migrateStore(configured, received);
    }
    Subject subject;
    // The row is kept under the configured id, not the received one; a till with no store
    // configured uses -1.
    subject.setId(configured == 0 ? -1 : configured);
    subject.setName(store.value(QStringLiteral("name")).toString());
    subject.setValue(QStringLiteral("code"), store.value(QStringLiteral("code")).toString());
    subject.setValue(QStringLiteral("vat"), store.value(QStringLiteral("vat")).toString());
    subject.setValue(QStringLiteral("status"), store.value(QStringLiteral("status")).toString());
    // The reply spells this key with one d while the column has two. Changing the key here would
    // leave the address empty.
    subject.setValue(QStringLiteral("address"), store.value(QStringLiteral("adress")).toString());
    subject.setValue(QStringLiteral("type"), QStringLiteral("store"));
    Subject &held = m_core->store();
    // The core already holds a store, so an unchanged one returns before the save and the signal.
    // A first store is saved without a comparison.
    if (held.id() != 0) {
        subject.setState(Record::InStep);
        if (!isChanged(&subject, &held))
            return;
    }
    qDebug().noquote() << m_name << "Ažuriram podatke o lokaciji";
    subject.dbSave();
    // held refers to the core's own subject, so this replaces the core's copy. The signal comes
    // after it, and listeners that ask the core see the new data.
    held = subject;
    emit m_core->storeIdChanged(subject.id());
}

// ------------------------------------------------------------ push

template<typename Row, typename Model>
int ResponseReader::readPushedRow(const QJsonValue &value, Model *model)
{
    const QJsonObject object = value.toObject();
    if (object.contains(QStringLiteral("error"))) {
        m_core->setLastError(ReplyColumns::errorText(object.value(QStringLiteral("error"))));
        return 1;
    }
    // Created before the check because the check needs the table name of the row. Until the model
    // takes it over, this method has to free it.
    auto *row = new Row;
    // The server's copy of what was pushed is checked like any row.
    const QString problem = ColumnKinds::problem(row->tableName(), object);
    if (!problem.isEmpty()) {
        refuse(QStringLiteral("Zapis %1 id %2 sa servera odbijen: %3")
                   .arg(row->tableName(), object.value(QStringLiteral("id")).toVariant().toString(), problem));
        delete row;
        return 1;
    }
    row->fromJson(object);
    // A saved row passes to the model, which is given the same pointer; a row that was not saved
    // has no other holder and is freed.
    if (row->dbSave())
        model->addRow(row);
    else
        delete row;
    return 0;
}

int ResponseReader::readPush(const QJsonObject &reply)
{
    int failures = 0;
    if (reply.value(QStringLiteral("subject")).isObject())
        failures += readPushedRow<Subject>(reply.value(QStringLiteral("subject")), SubjectModel::instance());
    if (reply.value(QStringLiteral("item_barcode")).isObject())
        failures += readPushedRow<ItemBarcode>(reply.value(QStringLiteral("item_barcode")),
                                               ItemBarcodeModel::instance());
    const QJsonArray shifts = reply.value(QStringLiteral("shift")).toArray();
    const QJsonArray documents = reply.value(QStringLiteral("document")).toArray();
    int printId = 0;
    if (!shifts.isEmpty() || !documents.isEmpty()) {
        // Held from the lookup of the pending rows until they are deleted, so no other holder of
        // the mutex sees them half confirmed. It is released at the end of this block, before the
        // print signal goes out.
        QMutexLocker lock(&m_core->pendingMutex);
        // The marks of one reply are stored together: a till killed while
        // it writes them has marked all of them or none, and a batch of
        // confirmations costs one commit (SQLite syncs each to disk).
        SqlTransaction marks(Baza::instance()->database());
        // Rows that were marked but not yet freed. Deleting waits for the commit, because after a
        // failed one they have to be pending still.
        QList<int> doneShifts;
        QList<int> doneDocuments;
        failures += confirmShifts(shifts, &doneShifts);
        failures += confirmDocuments(documents, &doneDocuments, &printId);
        bool stored = true;
        QString lost;
        // A lock conflict is tested before the commit, and its text is read before the rollback.
        // With no active transaction neither branch runs and stored remains true.
        if (marks.isActive() && marks.lockConflict()) {
            // Taken back whole by the server for another till's lock.
            stored = false;
            lost = marks.lockError();
            marks.rollback();
        } else if (marks.isActive() && !marks.commit()) {
            stored = false;
            lost = marks.error();
        }
        if (!stored) {
            // Nothing of them is stored: they stay pending, and the next push
            // reads them afresh from the database.
            qCritical().noquote() << m_name << "Potvrde servera nisu upisane:" << lost;
            refuse(QStringLiteral("Potvrde servera nisu upisane: %1").arg(lost));
            // Each marked row now counts as failed, on top of the rows already refused: 2 shifts
            // and 3 documents add 5.
            failures += doneShifts.size() + doneDocuments.size();
            // confirmDocuments has already taken the print request out of the core. It is put back
            // for the next push, and zeroing the id stops the printing below.
            if (printId != 0)
                m_core->setPendingPrintId(printId);
            printId = 0;
        } else {
            // take() removes the entry and hands over its pointer, so the pending list never holds
            // a freed row.
            for (int id : qAsConst(doneShifts))
                delete m_core->pendingShifts.take(id);
            for (int id : qAsConst(doneDocuments))
                delete m_core->pendingDocuments.take(id);
        }
    }
    if (printId != 0) {
        qDebug().noquote() << m_name << "Automatska stampa nakon sinhronizacije - dokument: " << printId;
        emit m_core->doPrintDocumentId(printId, true, false);
    }
    return failures;
}

namespace {

// A document that carries a fiscal result: its number, fiscal id and dates
// belong to that result and are never rewritten by a reply.
bool isFiscalized(const Document *document)
{
    // Either sign is enough: a fiscal id on the document itself, or a fiscal record that reports
    // itself as done. A missing fiscal record is allowed for.
    return document->fiscalId() != 0 || (document->fiscal() && document->fiscal()->isFiscalized());
}

// The confirmation an element of a push reply carries; false, after
// logging the reason (the server's own text and failed query when it gave
// them), when it confirms nothing. *refused then says which row and why.
bool confirmationOf(const QJsonValue &value, const char *refusal, ServerReplyCheck::Confirmation *confirmation,
                    QString *refused)
{
    QString reason;
    if (ServerReplyCheck::confirmation(value, confirmation, &reason))
        return true;
    // An element that is no object, or has no error member, reads as an empty object here, so the
    // id or the query is then just blank in the text. The refusal ends in a line break for the log
    // and is trimmed for the message, which comes out as the refusal, the id and the reason in
    // brackets.
    const QJsonObject error = value.toObject().value(QStringLiteral("error")).toObject();
    const QString id = value.toObject().value(QStringLiteral("id")).toVariant().toString();
    qWarning().noquote() << refusal << id << reason << "\r\n u upitu \r\n"
                         << error.value(QStringLiteral("query")).toString();
    *refused = QString::fromUtf8(refusal).trimmed() + QLatin1Char(' ') + id + QStringLiteral(" (") + reason
        + QLatin1Char(')');
    return false;
}

} // namespace

int ResponseReader::confirmShifts(const QJsonArray &array, QList<int> *done)
{
    // Each element stands alone: a refused one is counted and the loop goes on, so one bad row
    // does not hold back the others. The caller holds the mutex and the transaction.
    int failures = 0;
    for (const QJsonValue &value : array) {
        ServerReplyCheck::Confirmation confirmation;
        QString refused;
        if (!confirmationOf(value, "Sinhronizacija smjene nije uspjela id: \r\n", &confirmation, &refused)) {
            // The push job reports the core's lastError: the server's reason.
            refuse(refused);
            ++failures;
            continue;
        }
        const int id = confirmation.id;
        // A second confirmation of a row confirms nothing more.
        Shift *shift = done->contains(id) ? nullptr : m_core->pendingShifts.value(id);
        // Null for an id that is not pending and for one already marked in this reply. With 7
        // confirmed twice, the first marks it and the second counts as a failure, so the row is
        // listed once and deleted once.
        if (!shift) {
            qWarning().noquote() << "Sinhronizovana smjena " << id << "koji nije u listi za sinhronizaciju";
            refuse(QStringLiteral("Sinhronizovana smjena %1 koja nije u listi za sinhronizaciju").arg(id));
            ++failures;
            continue;
        }
        shift->setValue(QStringLiteral("remote_id"), confirmation.remoteId);
        // The version is the till's own time in whole seconds, taken from TimeSource and not from
        // the reply.
        shift->setValue(QStringLiteral("remote_version"),
                        static_cast<qulonglong>(TimeSource::now().toSecsSinceEpoch()));
        // Not stored, not confirmed: the shift travels again.
        if (!shift->dbUpdate()) {
            qCritical().noquote() << m_name << "Potvrda smjene" << id << "nije upisana:" << shift->lastError();
            refuse(QStringLiteral("Potvrda smjene %1 nije upisana: %2").arg(QString::number(id), shift->lastError()));
            // Drops the values set above, so the shift still in the pending list does not look
            // confirmed in memory.
            shift->discardChanges();
            ++failures;
            continue;
        }
        // Reached only after the row was updated; readPush frees just the ids listed here.
        done->append(id);
    }
    return failures;
}

int ResponseReader::confirmDocuments(const QJsonArray &array, QList<int> *done, int *printId)
{
    // Follows the same steps as confirmShifts, with the number and the waiting print added.
    int failures = 0;
    for (const QJsonValue &value : array) {
        ServerReplyCheck::Confirmation confirmation;
        QString refused;
        if (!confirmationOf(value, "Sinhronizacija dokumenta nije uspjela id:\r\n", &confirmation, &refused)) {
            // The push job reports the core's lastError: the server's reason.
            refuse(refused);
            ++failures;
            continue;
        }
        const int id = confirmation.id;
        Document *document = done->contains(id) ? nullptr : m_core->pendingDocuments.value(id);
        if (!document) {
            qWarning().noquote() << "Sinhronizovan dokument " << id << "koji nije u listi za sinhronizaciju";
            refuse(QStringLiteral("Sinhronizovan dokument %1 koji nije u listi za sinhronizaciju").arg(id));
            ++failures;
            continue;
        }
        // A confirmation carries the server's id and, for a document the
        // till left without one, its number; nothing else of it is taken.
        document->setValue(QStringLiteral("remote_id"), confirmation.remoteId);
        // A document with number 0 and no fiscal result takes the server's 15. One that already
        // has 12 keeps it; the difference is logged and the document is still confirmed.
        if (confirmation.hasNumber && confirmation.number != document->number()) {
            if (document->number() == 0 && !isFiscalized(document))
                document->setNumber(confirmation.number);
            else
                qWarning().noquote() << m_name << "Dokument" << id << "zadrzava svoj broj" << document->number()
                                     << ", broj servera" << confirmation.number << "nije preuzet";
        }
        if (!document->dbUpdate()) {
            qCritical().noquote() << m_name << "Potvrda dokumenta" << id << "nije upisana:" << document->lastError();
            refuse(QStringLiteral("Potvrda dokumenta %1 nije upisana: %2")
                       .arg(QString::number(id), document->lastError()));
            // The document stays pending with its earlier values, including the number if one was
            // just set.
            document->discardChanges();
            ++failures;
            continue;
        }
        // A waiting print is released only by a confirmation that carries a number, and only after
        // the row was updated. The request is removed from the core here, which is why readPush
        // has to restore it when the commit fails.
        if (confirmation.hasNumber) {
            if (const int taken = m_core->takePendingPrint(id))
                *printId = taken;
        }
        done->append(id);
    }
    return failures;
}

// ------------------------------------------------------------ pull

int ResponseReader::readPull(const QJsonObject &reply)
{
    int failures = 0;
    // The job is finished whether or not the document loads, so a refused document does not leave
    // it open.
    const auto loadInto = [this, &failures](const QJsonValue &value, const QString &jobName) {
        Job *job = Job::create(jobName);
        if (!loadDocument(value))
            ++failures;
        job->finish();
    };
    const QJsonValue estimate = reply.value(QStringLiteral("estimate"));
    // A missing key and an explicit null both mean there is nothing to load; other values go on,
    // and loadDocument refuses those that are no object.
    if (!estimate.isUndefined() && !estimate.isNull())
        loadInto(estimate, QStringLiteral("Ucitavanje dokumenta"));
    const QJsonValue proinvoice = reply.value(QStringLiteral("proinvoice"));
    if (!proinvoice.isUndefined() && !proinvoice.isNull())
        loadInto(proinvoice, QStringLiteral("Ucitavanje Predračuna"));
    // A file object is this pull's own; rows of the file table (an array)
    // and values of other types were handled with the tables.
    const QJsonValue file = reply.value(QStringLiteral("file"));
    if (file.isObject() && !readFile(file))
        ++failures;
    const QJsonValue invoice = reply.value(QStringLiteral("invoice"));
    if (!invoice.isUndefined() && !invoice.isNull()) {
        if (invoice.isArray())
            qCritical().noquote() << m_name << "treba napraviti formu za izbor - broj dokumenata "
                                  << invoice.toArray().size();
        else if (!loadDocument(invoice))
            ++failures;
    }
    const QJsonValue service = reply.value(QStringLiteral("service"));
    if (!service.isUndefined() && !service.isNull())
        failures += readDocumentList(service, true);
    const QJsonValue document = reply.value(QStringLiteral("document"));
    if (!document.isUndefined() && !document.isNull())
        failures += readDocumentList(document, false);
    // Presence of the key decides: an empty array still hands over an empty list, while a missing
    // key leaves the model alone.
    if (reply.contains(QStringLiteral("item_stock"))) {
        QList<ItemStock *> rows;
        for (const QJsonValue &value : reply.value(QStringLiteral("item_stock")).toArray()) {
            auto *row = new ItemStock;
            row->fromJson(value.toObject());
            rows << row;
        }
        // On the model's own thread the call has to be direct, since a blocking queued call to the
        // same thread would wait for itself forever. From another thread it waits until the list
        // has been handed over.
        ItemStockModel *remote = m_core->remoteStock();
        // The model belongs to the GUI thread; a pool job hands it over.
        QMetaObject::invokeMethod(
            remote, [remote, rows] { remote->setStockList(rows); },
            remote->thread() == QThread::currentThread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection);
    }
    if (reply.contains(QStringLiteral("card")))
        failures += readCard(reply.value(QStringLiteral("card")));
    return failures;
}

bool ResponseReader::loadDocument(const QJsonValue &value, Document *into)
{
    // toObject() would turn another type into an empty document, so it is refused first.
    if (!value.isObject()) {
        refuse(QStringLiteral("Dokument sa servera nije objekat, nije preuzet"));
        return false;
    }
    // Without a target the document goes into the core's current one.
    return ServerDocumentReader(m_core).load(into ? into : m_core->currentDocument(), value.toObject());
}

int ResponseReader::readDocumentList(const QJsonValue &value, bool service)
{
    int failures = 0;
    // Fetched once before the dialog, so that all rows chosen there go into the same document.
    Document *current = m_core->currentDocument();
    if (value.isArray()) {
        JSONArrayTableModel model;
        model.setJsonArray(value.toArray());
        // Columns and labels are matched by position; a column added to one list needs its label
        // at the same place in the other.
        if (service) {
            model.setColumns({QStringLiteral("id"), QStringLiteral("code"), QStringLiteral("number"),
                              QStringLiteral("date"), QStringLiteral("name"), QStringLiteral("note"),
                              QStringLiteral("total")});
            model.setLabels({QStringLiteral("id"), QStringLiteral("Šifra"), QStringLiteral("Broj"),
                             QStringLiteral("Datum"), QStringLiteral("Ime"), QStringLiteral("Napomena"),
                             QStringLiteral("Ukupno")});
        } else {
            model.setColumns({QStringLiteral("id"), QStringLiteral("store_name"), QStringLiteral("code"),
                              QStringLiteral("issue_date"), QStringLiteral("customer_name"), QStringLiteral("note"),
                              QStringLiteral("total")});
            model.setLabels({QStringLiteral("id"), QStringLiteral("Magacin"), QStringLiteral("Šifra"),
                             QStringLiteral("Datum"), QStringLiteral("Ime"), QStringLiteral("Napomena"),
                             QStringLiteral("Ukupno")});
        }
        JSONSelector selector;
        selector.setObjectName(service ? QStringLiteral("serviceSelector") : QStringLiteral("documentSelector"));
        // The selector only points at the model. The model is declared first and so is destroyed
        // after the selector.
        selector.setModel(&model);
        if (service)
            selector.setSelectionMode(QAbstractItemView::SingleSelection);
        // A cancelled dialog loads nothing and is not a failure.
        if (selector.exec() == QDialog::Accepted) {
            // A service order is taken only when exactly one row is selected; none is loaded
            // otherwise.
            if (service && selector.selected.size() == 1) {
                QJsonObject chosen = selector.selected.at(0).toObject();
                // Filled in only when the row lacks a type; a type sent by the server is kept.
                if (!chosen.contains(QStringLiteral("type_id")))
                    chosen.insert(QStringLiteral("type_id"), 18);
                // Checked before the type changes: a refused row changes nothing.
                qint64 issued = 0;
                QString reason;
                if (!ServerReplyCheck::issueDate(chosen, &issued, &reason)) {
                    refuse(reason);
                    ++failures;
                } else {
                    if (current)
                        current->setTypeId(15);
                    if (!loadDocument(chosen, current))
                        ++failures;
                }
            } else if (!service) {
                // The selected rows are loaded one after another into the same document. One that
                // fails is counted and the rest are still tried.
                for (const QJsonValue &chosen : qAsConst(selector.selected)) {
                    if (!loadDocument(chosen, current))
                        ++failures;
                }
            }
        }
    } else if (value.isObject() && value.toObject().contains(QStringLiteral("error"))) {
        // A lone object with an error member is the server's refusal and must not reach
        // loadDocument as if it were a document.
        ++failures;
        m_core->setLastError(QObject::tr("Greska citanja kartice: %1")
                                 .arg(ReplyColumns::errorText(value.toObject().value(QStringLiteral("error")))));
    } else if (!loadDocument(value, current)) {
        ++failures;
    }
    // Done after each outcome, a cancelled dialog included, on the document that is current now,
    // which is asked for again.
    if (Document *now = m_core->currentDocument())
        now->documentItemModel()->clearEmptyDiscounts();
    return failures;
}

bool ResponseReader::readFile(const QJsonValue &value)
{
    // Without a positive id the lookup below could not tell a known file from a new one.
    if (!ServerReplyCheck::isPositiveId(value.toObject().value(QStringLiteral("id")))) {
        refuse(QStringLiteral("Fajl u odgovoru servera nije ispravan objekat, nije sacuvan"));
        return false;
    }
    const QJsonObject object = value.toObject();
    const QByteArray bytes = QByteArray::fromBase64(object.value(QStringLiteral("data")).toString().toLatin1());
    FileModel *model = FileModel::instance();
    const int id = object.value(QStringLiteral("id")).toInt();
    // value() gives null for an id the model does not hold, and that decides between updating the
    // model's row and creating a new one.
    auto *file = static_cast<File *>(model->rowsById.value(id));
    const bool known = file != nullptr;
    if (!file)
        file = new File;
    QJsonObject columns = object;
    // The encoded text must not be set as a column; the decoded bytes go in through setData. This
    // also keeps the content out of the log line for a failed save.
    columns.remove(QStringLiteral("data"));
    file->fromJson(columns);
    file->setUpdated(object.value(QStringLiteral("version")).toInt());
    file->setData(bytes);
    // Set after fromJson, so the length of the decoded bytes wins over a size in the reply: "QUJD"
    // decodes to "ABC" and gives 3, not 4.
    file->setSize(bytes.size());
    // File::save writes only inside the folder of the server's files: a
    // path from the server reaches neither the database, the settings nor
    // the journals under the data folder, nor anything outside it.
    if (!file->save()) {
        qCritical().noquote() << "FAJL NIJE SACUVAN" << columns;
        refuse(QStringLiteral("Fajl %1 nije sacuvan: %2").arg(QString::number(file->id()), file->lastError()));
        // A known file belongs to the model and gets its old values back; a new one was never
        // added, so it is freed here.
        if (known)
            file->discardChanges();
        else
            delete file;
        return false;
    }
    qDebug().noquote() << "Fajl sacuvan " << file->id();
    // Added only after a successful save. A known file is already in the model, and adding it
    // again would list it twice.
    if (!known)
        model->addRow(file);
    // Most of the work ends here: only a PKCS #12 certificate goes on to update the Cipher
    // properties.
    if (file->mime() != QLatin1String("application/x-pkcs12"))
        return true;
    qDebug().noquote() << m_name << "ažuriran sertifikat...";
    ObjectPropertyModel *properties = ObjectPropertyModel::instance();
    for (Record *record : qAsConst(properties->rows)) {
        auto *property = static_cast<ObjectProperty *>(record);
        // A property whose object does not exist at the moment is skipped, as is one of an object
        // that is not a Cipher.
        QObject *live = property->object();
        if (!live || !live->inherits("Cipher"))
            continue;
        qDebug().noquote() << m_name << "Pronađena osobina Cipher " << property->name();
        if (property->name() == QLatin1String("password"))
            property->setValue(file->name());
        else if (property->name() == QLatin1String("certificate"))
            property->setValue(QStringLiteral("./") + file->localPath());
        property->dbSave();
    }
    return true;
}

int ResponseReader::readCard(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    // An object with an error member passes without an id, because the branch below reports the
    // server's own text.
    if (!value.isObject()
        || (!object.contains(QStringLiteral("error")) && !ServerReplyCheck::isPositiveId(object.value(QStringLiteral("id"))))) {
        // Read as empty it would be stored as a new card without a code.
        refuse(QStringLiteral("Kartica u odgovoru servera nije ispravan objekat"));
        return 1;
    }
    if (object.contains(QStringLiteral("error"))) {
        m_core->setLastError(QObject::tr("Greska citanja kartice: %1")
                                 .arg(ReplyColumns::errorText(object.value(QStringLiteral("error")))));
        return 1;
    }
    // Allocated because it may become the core's current card; on each path that does not hand it
    // over, this method frees it.
    auto *received = new Card;
    const QString problem = ColumnKinds::problem(received->tableName(), object);
    if (!problem.isEmpty()) {
        refuse(QStringLiteral("Kartica id %1 sa servera odbijena: %2")
                   .arg(object.value(QStringLiteral("id")).toVariant().toString(), problem));
        delete received;
        return 1;
    }
    received->fromJson(object);
    Card local;
    // Loads the local row with the same id. An empty result, or an id of 0, means the till does
    // not know the card yet.
    local.dbLoad(received->id());
    bool current = false;
    if (local.isEmpty() || local.id() == 0) {
        // The state is set before the save: New for a card the till lacks, InStep further down for
        // one that already has a row.
        received->setState(Record::New);
        if (received->dbSave())
            current = true;
        else
            m_core->setLastError(QObject::tr("Greska cuvanja nove kartice"));
    } else {
        qDebug().noquote() << m_name << "Kartica postoji i lokalno " << local.toJson();
        // An unchanged card is not written again but still becomes the current one.
        if (isChanged(*received, local)) {
            qWarning().noquote() << "kartica je izmijenjena, potrebno je azurirati" << received->toJson();
            received->setState(Record::InStep);
            if (received->dbSave())
                current = true;
            else
                m_core->setLastError(QObject::tr("Greska cuvanja kartice"));
        } else {
            current = true;
        }
    }
    // Only a card that is stored locally, now or from before, becomes current. If the save failed,
    // the earlier current card stays.
    if (current)
        m_core->setCurrentCard(received);
    else
        delete received;
    return 0;
}
