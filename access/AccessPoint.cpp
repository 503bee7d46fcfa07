/*
 * Decides passages at one checkpoint along two routes. A card read or a terminal's JSON request is
 * completed with the checkpoint's areas and option and handed to AccessCenter, whose verdict
 * announce() turns into a signal. grant() decides by itself for a subject already known, using the
 * presence documents, the repeat rule and the two lot counters, and stores the event. Both routes
 * read the same area settings and checkpoint number, so these have to be set before the first
 * passage is asked for.
 */
#include "AccessPoint.h"

#include "Access.h"
#include "AccessCenter.h"
#include "AccessModel.h"
#include "Card.h"
#include "CardModel.h"
#include "Document.h"
#include "DocumentModel.h"
#include "JSONSync.h"
#include "OpenDocumentModel.h"
#include "PresenceModel.h"
#include "Stock.h"
#include "Subject.h"
#include "SubjectGraph.h"
#include "SubjectGraphModel.h"
#include "SubjectModel.h"
#include "TimeSource.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSortFilterProxyModel>

AccessPoint::AccessPoint(QObject *parent)
    : Object(parent)
{
    construct();
}

AccessPoint::AccessPoint()
    : Object(nullptr)
{
    construct();
}

AccessPoint::~AccessPoint() = default;

// Shared by both constructors. It closes the loop of the JSON port: what the port receives goes to
// jsonRequest(), and each jsonResponse() is written back through the same port.
void AccessPoint::construct()
{
    m_jsonPort = new JSONSync(this);
    m_jsonPort->setObjectName(QStringLiteral("JSONSync"));
    setInterface(QStringLiteral("JSONSync"), m_jsonPort);
    connect(m_jsonPort, &JSONSync::receivedJSON, this, &AccessPoint::jsonRequest);
    connect(this, &AccessPoint::jsonResponse, m_jsonPort, &JSONSync::writeJSON);
}

// ------------------------------------------------------------ properties

void AccessPoint::setEnterAreaId(int arg)
{
    // An unchanged value emits nothing, so properties bound to each other cannot keep triggering
    // one another. The other plain setters use the same guard.
    if (m_enterAreaId == arg)
        return;
    m_enterAreaId = arg;
    emit enterAreaIdChanged(arg);
}

void AccessPoint::setLeaveAreaId(int arg)
{
    if (m_leaveAreaId == arg)
        return;
    m_leaveAreaId = arg;
    emit leaveAreaIdChanged(arg);
}

void AccessPoint::setRepeatUsage(bool arg)
{
    if (m_repeatUsage == arg)
        return;
    m_repeatUsage = arg;
    emit repeatUsageChanged(arg);
}

void AccessPoint::setMaxDuration(int arg)
{
    if (m_maxDuration == arg)
        return;
    m_maxDuration = arg;
    emit maxDurationChanged(arg);
}

void AccessPoint::setRetention(int retention)
{
    if (m_retention == retention)
        return;
    m_retention = retention;
    emit retentionChanged(retention);
}

void AccessPoint::setOptionId(int optionId)
{
    if (m_optionId == optionId)
        return;
    m_optionId = optionId;
    emit optionIdChanged(optionId);
}

void AccessPoint::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    qDebug() << objectName() << (enabled ? " aktivna" : " neaktivna");
    m_enabled = enabled;
    emit enabledChanged(enabled);
}

// Turns a configured reference into a lot counter. Null means either that no object was found or
// that it is no Stock; each case logs its own message.
Stock *AccessPoint::resolveLot(const QString &reference, const char *what)
{
    QObject *found = Object::findObject(reference);
    if (!found) {
        qCritical() << objectName() << "Nije pronadjen objekat (" << what << ") " << reference;
        return nullptr;
    }
    auto *lot = qobject_cast<Stock *>(found);
    if (!lot)
        qCritical() << objectName() << reference << "nije brojac mjesta (Stock)";
    return lot;
}

void AccessPoint::setEnterLotId(QString id)
{
    // The reference is resolved at once, so the Stock has to exist before this property is set. A
    // failed lookup keeps the previous lot together with its id, so the two stay in step.
    if (Stock *lot = resolveLot(id, "enterLotId")) {
        m_enterLot = lot;
        m_enterLotId = id;
        emit enterLotIdChanged(id);
    }
}

void AccessPoint::setLeaveLotId(QString id)
{
    if (Stock *lot = resolveLot(id, "leaveLotId")) {
        m_leaveLot = lot;
        m_leaveLotId = id;
        emit leaveLotIdChanged(id);
    }
}

void AccessPoint::setCheckpointId(int checkpointId)
{
    if (m_checkpointId == checkpointId)
        return;
    SubjectGraphModel *graph = SubjectGraphModel::instance();
    // The old proxy is replaced, not refiltered, so a pointer taken earlier from ingressModel()
    // must be fetched again after the checkpoint changes.
    delete m_ingressModel;
    m_ingressModel = graph->proxy(checkpointId, QStringLiteral("ingress"));
    // The first ingress row becomes the default and replaces an option set earlier: with option 12
    // configured and a first row of id 5, m_optionId ends as 5. An empty list leaves the option
    // alone.
    if (m_ingressModel->rowCount() > 0) {
        setOptionId(m_ingressModel->index(0, 0).data(Qt::EditRole).toInt());
        qDebug() << objectName() << "Učitana podrazumjevana opcija" << m_optionId;
    }
    QSortFilterProxyModel *list = m_ingressModel;
    // The lambda holds this proxy itself, not the member. That is sound because the connection
    // disappears when the proxy, its sender, is deleted.
    connect(list, &QAbstractItemModel::modelReset, this,
            [this, list] { qDebug() << objectName() << "Ingresses Changed " << list->rowCount(); });
    qDebug() << objectName() << "AccessPoint ingresses " << m_ingressModel->rowCount() << "/" << graph->rowCount();
    if (Record *subject = SubjectModel::instance()->rowsById.value(checkpointId))
        setObjectName(subject->name());
    // Stored last, so a listener to optionIdChanged() that runs during this call still reads the
    // previous checkpoint number.
    m_checkpointId = checkpointId;
    emit checkpointIdChanged(checkpointId);
}

QJsonObject AccessPoint::toJson() const
{
    // The id given out is the subject number of the checkpoint.
    return QJsonObject{{QStringLiteral("id"), m_checkpointId},
                       {QStringLiteral("enter_area_id"), m_enterAreaId},
                       {QStringLiteral("leave_area_id"), m_leaveAreaId},
                       {QStringLiteral("enabled"), m_enabled},
                       {QStringLiteral("name"), objectName()}};
}

// ------------------------------------------------------------ requests

Access *AccessPoint::accessRequest(Card *card)
{
    return requestAccess(card, 0);
}

// Builds the request from the card and the checkpoint's settings, lets AccessCenter decide and
// announces the verdict. The card is read without a check, so it must not be null.
Access *AccessPoint::requestAccess(Card *card, int choiceId)
{
    qDebug() << objectName() << "Provjera prava pristupa za " << card->type() << card->code() << card->name();
    QJsonObject request{{QStringLiteral("card_id"), card->id()},
                        {QStringLiteral("card_code"), card->code()},
                        {QStringLiteral("card_type"), card->type()},
                        {QStringLiteral("subject_id"), card->subjectId()},
                        {QStringLiteral("checkpoint_id"), m_checkpointId},
                        {QStringLiteral("enter_area_id"), m_enterAreaId},
                        {QStringLiteral("leave_area_id"), m_leaveAreaId}};
    // A nonzero choice of the caller wins over the checkpoint's option: with option 5, choiceId 0
    // sends 5 and choiceId 8 sends 8. If both are 0 the key is left out altogether.
    const int choice = choiceId != 0 ? choiceId : m_optionId;
    if (choice != 0) {
        qDebug() << objectName() << "Postavljen razlog izlaska " << choice;
        request.insert(QStringLiteral("choice_id"), choice);
    }
    Access *access = AccessCenter::instance()->accessRequest(request);
    announce(access);
    return access;
}

// Common end of card reads and terminal requests; it emits exactly one of the two decision
// signals.
void AccessPoint::announce(const Access *access)
{
    if (access->isGranted()) {
        qInfo() << objectName() << " - " << access->message();
        emit accessGranted();
    } else {
        qWarning() << objectName() << " - " << access->message();
        emit accessDenied();
    }
}

bool AccessPoint::admits(const QJsonObject &request)
{
    if (m_token.isEmpty() || request.value(QStringLiteral("token")).toString() == m_token)
        return true;
    // jsonRequest() returns lastError() to the terminal, so the text has to be set before false is
    // returned.
    setLastError(QStringLiteral("Zahtjev terminala odbijen: neispravan token"));
    qCritical() << objectName() << lastError();
    return false;
}

QJsonArray AccessPoint::optionsArray(bool withWeight) const
{
    QJsonArray options;
    // No proxy exists until a checkpoint is set; the list is then empty.
    if (!m_ingressModel)
        return options;
    for (int row = 0; row < m_ingressModel->rowCount(); ++row) {
        // Columns are read by position: 0 is the id, 1 the name and 5 the weight. A change in the
        // graph model's column order has to be followed here.
        QJsonObject option{{QStringLiteral("id"), m_ingressModel->index(row, 0).data(Qt::EditRole).toInt()},
                           {QStringLiteral("name"), m_ingressModel->index(row, 1).data(Qt::EditRole).toString()}};
        if (withWeight)
            option.insert(QStringLiteral("weight"), m_ingressModel->index(row, 5).data(Qt::EditRole).toInt());
        options.append(option);
    }
    return options;
}

// Serves a terminal's request. The keys "options", "option" and "access" are tested independently,
// so one request may carry several, and their results gather in one answer. A refused token is
// answered with an error alone, before anything is changed.
void AccessPoint::jsonRequest(QJsonObject request)
{
    QJsonObject answer;
    if (!admits(request)) {
        answer.insert(QStringLiteral("error"), QJsonObject{{QStringLiteral("text"), lastError()}});
        emit jsonResponse(answer);
        return;
    }
    if (request.contains(QStringLiteral("options"))) {
        const QJsonArray options = optionsArray(true);
        qDebug() << objectName() << "Slanje opcija" << options.size();
        answer.insert(QStringLiteral("options"), options);
        emit jsonResponse(answer);
    }
    if (request.contains(QStringLiteral("option"))) {
        // Zero, or a value that is no number, only asks: the option stays and the current one is
        // returned.
        const int option = request.value(QStringLiteral("option")).toInt();
        if (option != 0)
            setOptionId(option);
        answer.insert(QStringLiteral("option"), m_optionId);
    }
    if (request.contains(QStringLiteral("access"))) {
        const QJsonObject sent = request.value(QStringLiteral("access")).toObject();
        // The working copy is altered below, while the original is kept because its id and
        // filename are echoed in the reply.
        QJsonObject access = sent;
        access.insert(QStringLiteral("checkpoint_id"), m_checkpointId);
        access.insert(QStringLiteral("leave_area_id"), m_leaveAreaId);
        // The terminal's own number of the event is no id of ours.
        access.remove(QStringLiteral("id"));
        access.remove(QStringLiteral("filename"));
        // A choice_id sent by the terminal counts even when it is 0, which skips the lookup below.
        // Otherwise the checkpoint's option applies, including one set just above by the same
        // request.
        const int choice = access.contains(QStringLiteral("choice_id")) ? access.value(QStringLiteral("choice_id")).toInt()
                                                                        : m_optionId;
        if (choice != 0) {
            // The choice is the id of a subject graph row, and that row's parent is the area being
            // entered. If no row is found, enter_area_id stays as it was sent.
            SubjectGraph row;
            row.dbLoad(choice);
            if (!row.isEmpty())
                access.insert(QStringLiteral("enter_area_id"), row.parentId());
        }
        // A terminal names a card; who holds it is ours to know.
        access.remove(QStringLiteral("subject_id"));
        access.remove(QStringLiteral("card"));
        CardModel *cards = CardModel::instance();
        const int cardId = access.value(QStringLiteral("card_id")).toInt();
        // A known card_id is preferred; code and type are searched only when the id is missing,
        // not positive or not in the model.
        Card *card = cardId > 0 ? static_cast<Card *>(cards->rowsById.value(cardId)) : nullptr;
        if (!card)
            card = cards->findCard(access.value(QStringLiteral("card_code")).toString(),
                                   access.value(QStringLiteral("card_type")).toString());
        // Without a matching card the request still goes to AccessCenter, only without a
        // subject_id. The same holds for a card that has no holder.
        if (card) {
            access.insert(QStringLiteral("card_id"), card->id());
            if (card->subjectId() != 0)
                access.insert(QStringLiteral("subject_id"), card->subjectId());
        }
        Access *event = AccessCenter::instance()->accessRequest(access);
        QJsonObject reply = event->toJson();
        // The terminal gets its own number back so that it can match the reply: if it sent id 7
        // and the event here is 120, the reply has id 7 and remote_id 120.
        if (sent.contains(QStringLiteral("id")))
            reply.insert(QStringLiteral("id"), sent.value(QStringLiteral("id")));
        else
            reply.remove(QStringLiteral("id"));
        // The centre's own number of the event, for the terminal's records.
        reply.insert(QStringLiteral("remote_id"), event->id());
        if (sent.contains(QStringLiteral("filename")))
            reply.insert(QStringLiteral("filename"), sent.value(QStringLiteral("filename")));
        reply.insert(QStringLiteral("message"), event->message());
        answer.insert(QStringLiteral("access"), reply);
        announce(event);
    }
    emit jsonResponse(answer);
}

// ------------------------------------------------------------ own decision

bool AccessPoint::takeLots()
{
    // A lot that is not configured, or whose Stock has since been destroyed, sets no condition,
    // because the QPointer is then null.
    if (m_enterLot && !m_enterLot->canOccupy(1)) {
        qWarning() << objectName() << " zauzet, nema slobodnih mjesta";
        return false;
    }
    if (m_leaveLot && !m_leaveLot->canVacate(1)) {
        qWarning() << objectName() << " prazan, ne moze se osloboditi mjesto";
        return false;
    }
    if (m_enterLot)
        m_enterLot->occupy(1);
    if (m_leaveLot)
        m_leaveLot->vacate(1);
    return true;
}

// The exact reverse of takeLots(); call it only after takeLots() returned true, or the counters
// drift.
void AccessPoint::releaseLots()
{
    if (m_enterLot)
        m_enterLot->vacate(1);
    if (m_leaveLot)
        m_leaveLot->occupy(1);
}

// Passes a known subject without asking AccessCenter: find or create the presence document, settle
// the previous event, take the lots, add the new event and save. The order matters, since each
// refusal has to come before the lots are changed.
void AccessPoint::grant(Subject *s)
{
    auto *presence = qobject_cast<DocumentModel *>(OpenDocumentModel::findModel(QStringLiteral("presence")));
    if (!presence) {
        qCritical() << objectName() << "Nije pronadjen presence model 'presence'";
        return;
    }
    const int subjectId = s->id();
    const QString who = QString::number(subjectId) + QLatin1Char(' ') + s->name();

    Document *document = nullptr;
    // The first document found for the subject settles the search: an open one is continued, while
    // one with status "ok" is finished and leads to a new document.
    for (Record *row : qAsConst(presence->rows)) {
        auto *candidate = static_cast<Document *>(row);
        if (candidate->customerId() != subjectId)
            continue;
        if (candidate->status() != QLatin1String("ok")) {
            qDebug() << objectName() << "Pronadjen dokument prisustva " << candidate->id();
            document = candidate;
        } else {
            qDebug() << objectName() << "Postoji dokument prisustva ali je zavrsen, pravim novi umjesto " << candidate->id();
        }
        break;
    }
    if (!document) {
        qDebug() << objectName() << "Ne postoji dokument  prisustva za " << s->name() << ", kreiram novi";
        document = PresenceModel::createPresence(presence, subjectId, m_enterAreaId, TimeSource::now(),
                                                QStringLiteral("presence"));
        document->setValue(QStringLiteral("name"), s->name());
        if (!document->dbSave()) {
            qCritical() << objectName() << "Dokument pristupa NIJE uspjesno sacuvan" << document->lastError();
            // The document is not yet in the presence model, so it is deleted here.
            delete document;
            return;
        }
    }

    const QDateTime now = TimeSource::now();
    AccessModel *events = document->accessModel();
    if (events->rowCount() > 0) {
        // The last row is taken as the latest event, which relies on events being appended in
        // order of time.
        Access *previous = events->at(events->rowCount() - 1);
        const QDateTime since = previous->value(QStringLiteral("access_time")).toDateTime();
        // The limit is in milliseconds and 0 means none. With 60000, an event 90 seconds old gets
        // no duration, while one 45 seconds old is stored with 45. An invalid time gives a
        // difference of 0 and so a duration of 0.
        if (m_maxDuration > 0 && since.msecsTo(now) > m_maxDuration) {
            qWarning() << objectName() << "Prisustvo ograniceno, zapis nije uparen";
        } else {
            previous->setDuration(since.isValid() ? int(since.secsTo(now)) : 0);
            if (!previous->dbSave())
                qCritical() << objectName() << "Greska cuvanja trajanja" << previous->lastError();
        }
        // The subject already entered this same area, so this is a repeat. When repeats are
        // forbidden it is refused here, before the lots are touched.
        if (previous->enterAreaId() == m_enterAreaId) {
            if (!m_repeatUsage) {
                emit accessDenied();
                qWarning() << objectName() << "Korisnik: " << who << " nije dozvoljeno ponavljanje ulaza/izlaza  ";
                return;
            }
            qWarning() << objectName() << "Korisnik: " << who << " ponovljen ulaz/izlaz";
        }
    }

    if (!takeLots()) {
        emit accessDenied();
        return;
    }
    qWarning() << objectName() << "Korisnik: " << who << " dozvoljen prolaz";

    auto *access = new Access;
    access->setCheckpointId(m_checkpointId);
    access->setGranted(true);
    if (m_enterAreaId != 0) {
        access->setEnterAreaId(m_enterAreaId);
        // A PresenceModel moves the document through its own relocate(); for another document
        // model the location is set directly on the document.
        if (auto *open = qobject_cast<PresenceModel *>(presence))
            open->relocate(document, m_enterAreaId);
        else
            document->setLocationId(m_enterAreaId);
        // A document created above is not among the rows yet, while a reused one is; the test
        // keeps it from being added twice.
        if (presence->rowsById.value(document->id()) != document)
            presence->addRow(document, false);
    } else {
        // No area to enter means the subject is leaving altogether, so the presence is closed
        // instead of moved.
        if (!PresenceModel::closePresence(document, m_leaveAreaId))
            qCritical() << objectName() << "Dokument prisustva nije numerisan" << document->id();
    }
    if (m_leaveAreaId != 0)
        access->setLeaveAreaId(m_leaveAreaId);
    access->setSubjectId(subjectId);
    access->setAccessTime(now);
    events->addRow(access, false);

    const bool saved = document->dbSave();
    if (saved) {
        qDebug() << objectName() << "Dokument pristupa uspjesno sacuvan" << document->id();
    } else {
        // Nothing passed: the places taken for this passage are given back.
        qCritical() << objectName() << "Dokument pristupa NIJE uspjesno sacuvan" << document->id() << document->lastError();
        releaseLots();
    }
    // A finished document no longer belongs among the open ones. If the model does not hold it, it
    // is deleted here, but only when nothing observes it.
    if (document->status() == QLatin1String("ok")) {
        if (presence->rowsById.value(document->id()) == document)
            presence->removeRow(document->id());
        else if (document->observerCount() == 0)
            delete document;
    }
    // Emitted last and only after a successful save, so whatever opens on this signal has a stored
    // event behind it.
    if (saved)
        emit accessGranted();
}

void AccessPoint::deny(Subject *s)
{
    Q_UNUSED(s)
    emit accessDenied();
}
