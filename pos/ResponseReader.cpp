#include "ResponseReader.h"

#include "Card.h"
#include "CollectionModel.h"
#include "Document.h"
#include "DocumentItemModel.h"
#include "File.h"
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
#include "Shift.h"
#include "Subject.h"
#include "SubjectModel.h"
#include "TimeSource.h"
#include "Updater.h"

#include <QAbstractItemView>
#include <QDebug>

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
        m_core->setLastError(ReplyColumns::errorText(reply.value(QStringLiteral("error"))));
        return 1;
    }
    if (reply.contains(QStringLiteral("message")))
        qWarning().noquote() << m_name << reply.value(QStringLiteral("message")).toString();
    int failures = 0;
    const QJsonObject time = reply.value(QStringLiteral("time")).toObject();
    if (time.contains(QStringLiteral("error"))) {
        m_core->setLastError(ReplyColumns::errorText(time.value(QStringLiteral("error"))));
        failures = 1;
    }
    if (reply.contains(QStringLiteral("store")))
        readStore(reply.value(QStringLiteral("store")).toObject());
    failures += ResponseTables(m_core->collectionGraph()).apply(reply, command);
    if (command == QLatin1String("push"))
        failures += readPush(reply);
    else if (command == QLatin1String("pull"))
        failures += readPull(reply);
    return failures;
}

// ------------------------------------------------------------ store

void ResponseReader::readStore(const QJsonObject &store)
{
    const int configured = m_core->storeId();
    const int received = store.value(QStringLiteral("id")).toInt();
    if (received != 0 && received != configured) {
        qCritical().noquote() << m_name << "Aplikacija je podešena na pogrešan magacin" << configured << " umjesto "
                              << received;
        if (Updater::hasInstance())
            Updater::instance()->migrateStore(configured, received);
    }
    Subject subject;
    subject.setId(configured == 0 ? -1 : configured);
    subject.setName(store.value(QStringLiteral("name")).toString());
    subject.setValue(QStringLiteral("code"), store.value(QStringLiteral("code")).toString());
    subject.setValue(QStringLiteral("vat"), store.value(QStringLiteral("vat")).toString());
    subject.setValue(QStringLiteral("status"), store.value(QStringLiteral("status")).toString());
    subject.setValue(QStringLiteral("address"), store.value(QStringLiteral("adress")).toString());
    subject.setValue(QStringLiteral("type"), QStringLiteral("store"));
    Subject &held = m_core->store();
    if (held.id() != 0) {
        subject.setState(Record::InStep);
        if (!isChanged(&subject, &held))
            return;
    }
    qDebug().noquote() << m_name << "Ažuriram podatke o lokaciji";
    subject.dbSave();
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
    auto *row = new Row;
    row->fromJson(object);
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
    failures += confirmShifts(reply.value(QStringLiteral("shift")).toArray());
    int printId = 0;
    failures += confirmDocuments(reply.value(QStringLiteral("document")).toArray(), &printId);
    if (printId != 0) {
        qDebug().noquote() << m_name << "Automatska stampa nakon sinhronizacije - dokument: " << printId;
        emit m_core->doPrintDocumentId(printId, true, false);
    }
    return failures;
}

namespace {

// The server's id of a confirmed row; 0 when the server refused the row,
// after logging its reason and the failed query.
int remoteIdOf(const QJsonObject &element, const char *refusal)
{
    const int remote = element.value(QStringLiteral("remote_id")).toInt();
    if (remote == 0) {
        const QJsonObject error = element.value(QStringLiteral("error")).toObject();
        qWarning().noquote() << refusal << element.value(QStringLiteral("id")).toInt()
                             << error.value(QStringLiteral("text")).toString() << "\r\n u upitu \r\n"
                             << error.value(QStringLiteral("query")).toString();
    }
    return remote;
}

} // namespace

int ResponseReader::confirmShifts(const QJsonArray &array)
{
    int failures = 0;
    for (const QJsonValue &value : array) {
        const QJsonObject element = value.toObject();
        const int id = element.value(QStringLiteral("id")).toInt();
        const int remote = remoteIdOf(element, "Sinhronizacija smjene nije uspjela id: \r\n");
        if (remote == 0) {
            ++failures;
            continue;
        }
        Shift *shift = m_core->pendingShifts.value(id);
        if (!shift) {
            qWarning().noquote() << "Sinhronizovana smjena " << id << "koji nije u listi za sinhronizaciju";
            ++failures;
            continue;
        }
        shift->setValue(QStringLiteral("remote_id"), remote);
        shift->setValue(QStringLiteral("remote_version"),
                        static_cast<qulonglong>(TimeSource::now().toSecsSinceEpoch()));
        shift->dbUpdate();
        m_core->pendingShifts.remove(id);
        delete shift;
    }
    return failures;
}

int ResponseReader::confirmDocuments(const QJsonArray &array, int *printId)
{
    int failures = 0;
    for (const QJsonValue &value : array) {
        const QJsonObject element = value.toObject();
        const int id = element.value(QStringLiteral("id")).toInt();
        const int remote = remoteIdOf(element, "Sinhronizacija dokumenta nije uspjela id:\r\n");
        if (remote == 0) {
            ++failures;
            continue;
        }
        Document *document = m_core->pendingDocuments.value(id);
        if (!document) {
            qWarning().noquote() << "Sinhronizovan dokument " << id << "koji nije u listi za sinhronizaciju";
            ++failures;
            continue;
        }
        // Only the document's own columns, never its id, status or type.
        ReplyColumns::apply(document, element, QStringLiteral("document"));
        if (element.contains(QStringLiteral("number"))) {
            if (const int taken = m_core->takePendingPrint(id))
                *printId = taken;
        }
        document->dbUpdate();
        m_core->pendingDocuments.remove(id);
        delete document;
    }
    return failures;
}

// ------------------------------------------------------------ pull

int ResponseReader::readPull(const QJsonObject &reply)
{
    int failures = 0;
    const auto loadInto = [this](const QJsonObject &object, const QString &jobName) {
        Job *job = Job::create(jobName);
        m_core->loadDocumentFromJson(m_core->currentDocument(), object);
        job->finish();
    };
    const QJsonValue estimate = reply.value(QStringLiteral("estimate"));
    if (!estimate.isUndefined() && !estimate.isNull())
        loadInto(estimate.toObject(), QStringLiteral("Ucitavanje dokumenta"));
    const QJsonValue proinvoice = reply.value(QStringLiteral("proinvoice"));
    if (!proinvoice.isUndefined() && !proinvoice.isNull())
        loadInto(proinvoice.toObject(), QStringLiteral("Ucitavanje Predračuna"));
    const QJsonValue file = reply.value(QStringLiteral("file"));
    if (!file.isUndefined() && !file.isNull())
        readFile(file.toObject());
    const QJsonValue invoice = reply.value(QStringLiteral("invoice"));
    if (!invoice.isUndefined() && !invoice.isNull()) {
        if (invoice.isArray())
            qCritical().noquote() << m_name << "treba napraviti formu za izbor - broj dokumenata "
                                  << invoice.toArray().size();
        else
            m_core->loadDocumentFromJson(m_core->currentDocument(), invoice.toObject());
    }
    const QJsonValue service = reply.value(QStringLiteral("service"));
    if (!service.isUndefined() && !service.isNull())
        failures += readDocumentList(service, true);
    const QJsonValue document = reply.value(QStringLiteral("document"));
    if (!document.isUndefined() && !document.isNull())
        failures += readDocumentList(document, false);
    if (reply.contains(QStringLiteral("item_stock"))) {
        QList<ItemStock *> rows;
        for (const QJsonValue &value : reply.value(QStringLiteral("item_stock")).toArray()) {
            auto *row = new ItemStock;
            row->fromJson(value.toObject());
            rows << row;
        }
        ItemStockModel *remote = m_core->remoteStock();
        // The model belongs to the GUI thread; a pool job hands it over.
        QMetaObject::invokeMethod(
            remote, [remote, rows] { remote->setStockList(rows); },
            remote->thread() == QThread::currentThread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection);
    }
    if (reply.contains(QStringLiteral("card")))
        failures += readCard(reply.value(QStringLiteral("card")).toObject());
    return failures;
}

int ResponseReader::readDocumentList(const QJsonValue &value, bool service)
{
    int failures = 0;
    Document *current = m_core->currentDocument();
    if (value.isArray()) {
        JSONArrayTableModel model;
        model.setJsonArray(value.toArray());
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
        selector.setModel(&model);
        if (service)
            selector.setSelectionMode(QAbstractItemView::SingleSelection);
        if (selector.exec() == QDialog::Accepted) {
            if (service && selector.selected.size() == 1) {
                QJsonObject chosen = selector.selected.at(0).toObject();
                if (!chosen.contains(QStringLiteral("type_id")))
                    chosen.insert(QStringLiteral("type_id"), 18);
                if (current)
                    current->setTypeId(15);
                m_core->loadDocumentFromJson(current, chosen);
            } else if (!service) {
                for (const QJsonValue &chosen : qAsConst(selector.selected))
                    m_core->loadDocumentFromJson(current, chosen.toObject());
            }
        }
    } else {
        const QJsonObject object = value.toObject();
        if (object.contains(QStringLiteral("error"))) {
            ++failures;
            m_core->setLastError(QObject::tr("Greska citanja kartice: %1")
                                     .arg(ReplyColumns::errorText(object.value(QStringLiteral("error")))));
        } else {
            m_core->loadDocumentFromJson(current, object);
        }
    }
    if (Document *now = m_core->currentDocument())
        now->documentItemModel()->clearEmptyDiscounts();
    return failures;
}

void ResponseReader::readFile(const QJsonObject &object)
{
    const QByteArray bytes = QByteArray::fromBase64(object.value(QStringLiteral("data")).toString().toLatin1());
    FileModel *model = FileModel::instance();
    const int id = object.value(QStringLiteral("id")).toInt();
    auto *file = static_cast<File *>(model->rowsById.value(id));
    const bool known = file != nullptr;
    if (!file)
        file = new File;
    QJsonObject columns = object;
    columns.remove(QStringLiteral("data"));
    file->fromJson(columns);
    file->setUpdated(object.value(QStringLiteral("version")).toInt());
    file->setData(bytes);
    file->setSize(bytes.size());
    // File::save writes only inside the data folder: a path from the
    // server cannot reach anywhere else.
    if (!file->save()) {
        QJsonObject logged = columns;
        qCritical().noquote() << "FAJL NIJE SACUVAN" << logged;
        if (!known)
            delete file;
        return;
    }
    qDebug().noquote() << "Fajl sacuvan " << file->id();
    if (!known)
        model->addRow(file);
    if (file->mime() != QLatin1String("application/x-pkcs12"))
        return;
    qDebug().noquote() << m_name << "ažuriran sertifikat...";
    ObjectPropertyModel *properties = ObjectPropertyModel::instance();
    for (Record *record : qAsConst(properties->rows)) {
        auto *property = static_cast<ObjectProperty *>(record);
        QObject *live = property->object();
        if (!live || !live->inherits("Cipher"))
            continue;
        qDebug().noquote() << m_name << "Pronađena osobina Cipher " << property->name();
        if (property->name() == QLatin1String("password"))
            property->setValue(file->name());
        else if (property->name() == QLatin1String("certificate"))
            property->setValue(QStringLiteral("./") + file->path());
        property->dbSave();
    }
}

int ResponseReader::readCard(const QJsonObject &object)
{
    if (object.contains(QStringLiteral("error"))) {
        m_core->setLastError(QObject::tr("Greska citanja kartice: %1")
                                 .arg(ReplyColumns::errorText(object.value(QStringLiteral("error")))));
        return 1;
    }
    auto *received = new Card;
    received->fromJson(object);
    Card local;
    local.dbLoad(received->id());
    bool current = false;
    if (local.isEmpty() || local.id() == 0) {
        received->setState(Record::New);
        if (received->dbSave())
            current = true;
        else
            m_core->setLastError(QObject::tr("Greska cuvanja nove kartice"));
    } else {
        qDebug().noquote() << m_name << "Kartica postoji i lokalno " << local.toJson();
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
    if (current)
        m_core->setCurrentCard(received);
    else
        delete received;
    return 0;
}
