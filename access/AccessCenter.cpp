/*
 * Takes requests to pass a checkpoint from web-socket peers or direct callers, decides them and
 * stores the outcome. A message goes from readFrom() through process(), which puts in the holder
 * known for the card, to accessRequest(), which collects place, time, card and subject and works
 * out requirement bits. checkAccess() weighs those bits against the access rules, and a granted
 * event goes on to keepPresence(), which can still turn it into a refusal when storing fails.
 * Changes meant for clients wait in the pending queues until notify() sends them as one message.
 * construct() must have loaded the models before any of this runs.
 */
#include "AccessCenter.h"

#include "Access.h"
#include "AccessModel.h"
#include "AccessRules.h"
#include "Baza.h"
#include "Card.h"
#include "CardModel.h"
#include "Clock.h"
#include "Document.h"
#include "ItemModel.h"
#include "OpenDocumentModel.h"
#include "PresenceModel.h"
#include "SqlTransaction.h"
#include "StoredTime.h"
#include "Subject.h"
#include "SubjectGraph.h"
#include "SubjectGraphModel.h"
#include "SubjectModel.h"
#include "TimeSource.h"
#include "WebSocketServer.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QWebSocket>

namespace {

// Set as the last step of construct(), so code running during construction must not call
// instance(): it would find null and build another centre.
AccessCenter *s_instance = nullptr;

// How far an access time may lie from now, either way, before the event
// counts as an old one replayed or a clock gone wrong.
constexpr qint64 clockTolerance = 10000;

// Events the centre keeps alive for its callers.
constexpr int handedEvents = 64;

// The comparison is exact, so a status that differs in letter case from both accepted spellings
// counts as inactive.
bool isActiveStatus(const QString &status)
{
    return status == QLatin1String("active") || status == Subject::activeStatus;
}

} // namespace

AccessCenter::AccessCenter(QObject *parent)
    : Object(parent)
{
    construct();
}

// Used by instance(). Without a parent nobody deletes this centre implicitly; it lives until
// someone deletes it.
AccessCenter::AccessCenter()
    : Object(nullptr)
{
    construct();
}

// The presence model is deleted here in the body and not left to the QObject base, because members
// such as m_holder are gone by the time the base destroys its children.
AccessCenter::~AccessCenter()
{
    // A centre built later may have registered its own model under the same name; that
    // registration must stay.
    if (OpenDocumentModel::findModel(QStringLiteral("presence")) == m_presenceModel)
        OpenDocumentModel::unregisterModel(QStringLiteral("presence"));
    // Dropping our observer comes first, so that a count of zero means no one else holds the
    // event. Events still observed elsewhere are left to their other holders.
    for (Access *access : qAsConst(m_handed)) {
        access->removeObserver(&m_holder);
        if (access->observerCount() == 0)
            delete access;
    }
    m_handed.clear();
    // The presence documents hold events too; let the model go first.
    delete m_presenceModel;
    m_presenceModel = nullptr;
    // A newer centre may have taken the pointer over, in which case it stays as it is.
    if (s_instance == this)
        s_instance = nullptr;
}

// Shared by both constructors. The order matters: the graph model must exist before the rules
// built on it, and the presence rows must be loaded before the day numbers are read from them.
void AccessCenter::construct()
{
    m_webSocketServer = new WebSocketServer(this);
    m_webSocketServer->setObjectName(QStringLiteral("WebSocketServer"));
    setInterface(QStringLiteral("WebSocketServer"), m_webSocketServer);
    connect(m_webSocketServer, &WebSocketServer::received, this, &AccessCenter::readFrom);

    SubjectModel::instance();
    ItemModel::instance();
    // The cards too: the first tap after a start must not wait while every
    // card is read.
    CardModel::instance();
    qDebug() << objectName() << "Loading models...";
    m_graphModel = SubjectGraphModel::instance();
    m_rules = new AccessRules(m_graphModel, this);

    // A separate model owned by this centre, filled with the "route" relations alone, while
    // m_graphModel is the shared instance that the rules use.
    m_routeModel = new SubjectGraphModel(this);
    m_routeModel->load(QStringLiteral("route"));

    m_presenceModel = new PresenceModel(this);
    m_presenceModel->load();
    // Seeds the counters of nextNumber() with the highest number per receipt day. Loaded documents
    // numbered 3 and 7 for today leave 7, so the next candidate is 8.
    for (Record *row : qAsConst(m_presenceModel->rows)) {
        auto *document = static_cast<Document *>(row);
        const QString day = document->receiptDate().toString(QStringLiteral("yyyy-MM-dd"));
        m_dayNumbers[day] = qMax(m_dayNumbers.value(day), document->number());
    }
    qDebug() << "Ucitane sekvence " << m_dayNumbers;

    m_statusObject.insert(QStringLiteral("text"),
                          QStringLiteral("Početak rada \n") + TimeSource::now().toString(QStringLiteral("HH:mm:ss")));
    m_statusObject.insert(QStringLiteral("color"), QStringLiteral("green"));

    OpenDocumentModel::registerModel(QStringLiteral("presence"), m_presenceModel);

    // The synchronisation with the central server is a component of its
    // own; the centre makes it when the program has it.
    if (const QMetaObject *sync = Object::metaObjectOfClass(QStringLiteral("AccessSync"))) {
        // newInstance() gives null when the class has no invokable constructor taking a QObject
        // pointer; requestSync() then does nothing.
        m_accessSync = sync->newInstance(Q_ARG(QObject *, this));
        if (m_accessSync) {
            m_accessSync->setObjectName(QStringLiteral("AccessSync"));
            setInterface(QStringLiteral("AccessSync"), m_accessSync);
        }
    }
    s_instance = this;
}

AccessCenter *AccessCenter::instance()
{
    // The result of new is not assigned here because construct() stores it in s_instance.
    if (!s_instance)
        new AccessCenter;
    return s_instance;
}

bool AccessCenter::hasInstance()
{
    return s_instance != nullptr;
}

void AccessCenter::load() {}

// The number goes out with clone and push replies through replyEnvelope(). Setting the same value
// again emits nothing.
void AccessCenter::setVersion(int version)
{
    if (m_version == version)
        return;
    m_version = version;
    emit versionChanged(version);
}

// ------------------------------------------------------------ clients

void AccessCenter::setDisplay(QString code, QString path)
{
    // An unknown path leaves the registered displays as they were.
    QObject *display = Object::findObject(path, QStringLiteral("PiDisplay"));
    if (!display)
        return;
    m_displays[code] = display;
    // The display is known here just as a QObject, so its signals are connected by name. A missing
    // or renamed signal shows up as a warning at run time, not as a build error.
    connect(display, SIGNAL(textChanged(QString)), this, SLOT(displayUpdated()));
    connect(display, SIGNAL(connectedChanged(bool)), this, SLOT(displayUpdated()));
}

void AccessCenter::displayUpdated()
{
    // Relies on sender(), so this slot has to be reached through a signal of the display. A null
    // sender would be queued and then skipped by notify().
    m_pendingDisplays.append(sender());
    notify();
}

void AccessCenter::setActiveIcon(QString icon)
{
    m_statusObject.insert(QStringLiteral("icon"), icon);
    // The status goes out with any notification, but notify() sends nothing while no part is
    // pending; queueing it here is what makes an icon change alone produce a message.
    m_pendingParts.insert(QStringLiteral("status"), m_statusObject);
    notify();
}

void AccessCenter::clearPresence()
{
    m_presenceModel->clear();
}

// Drains the queues into m_pendingParts, one key per kind, and sends them together. A second call
// with nothing new queued sends nothing.
void AccessCenter::notify()
{
    QJsonArray subjects;
    while (!m_pendingSubjects.isEmpty())
        subjects.append(m_pendingSubjects.takeFirst()->toJson());
    if (!subjects.isEmpty())
        m_pendingParts.insert(QStringLiteral("subject"), subjects);

    QJsonArray presence;
    // The queue holds guarded pointers, so a document deleted after it was queued turns up as null
    // and is left out.
    while (!m_pendingPresence.isEmpty()) {
        Document *document = m_pendingPresence.takeFirst();
        if (document)
            presence.append(document->toJson());
    }
    if (!presence.isEmpty())
        m_pendingParts.insert(QStringLiteral("presence"), presence);

    QJsonArray displays;
    while (!m_pendingDisplays.isEmpty()) {
        QObject *display = m_pendingDisplays.takeFirst();
        if (!display)
            continue;
        // Reverse lookup from the object to its code. key() returns a null string for a display
        // that is not registered, and without a code the client could not tell which display
        // changed.
        const QString code = m_displays.key(display);
        if (code.isNull()) {
            qCritical() << objectName() << "Nije pronadjena sifra za " << display->property("path").toString();
            continue;
        }
        displays.append(QJsonObject{{QStringLiteral("code"), code},
                                    {QStringLiteral("text"), display->property("text").toString()},
                                    {QStringLiteral("connected"), display->property("connected").toBool()}});
    }
    if (!displays.isEmpty())
        m_pendingParts.insert(QStringLiteral("display"), displays);

    if (m_pendingParts.isEmpty())
        return;
    QJsonObject message{{QStringLiteral("command"), QStringLiteral("notify")},
                        {QStringLiteral("status"), m_statusObject}};
    // A pending part replaces a key already in the message, which is how a queued status takes the
    // place of the one put in above.
    for (auto it = m_pendingParts.constBegin(); it != m_pendingParts.constEnd(); ++it)
        message.insert(it.key(), it.value());
    // Cleared whether or not a client is connected. Parts are not kept for latecomers, who get the
    // full state with the clone command.
    m_pendingParts.clear();
    m_webSocketServer->write(QJsonDocument(message).toJson(QJsonDocument::Indented));
}

// Without a socket there is no accept list to go by, so the data must carry the token.
void AccessCenter::read(QByteArray data)
{
    readFrom(data, nullptr);
}

void AccessCenter::readFrom(const QByteArray &data, QWebSocket *ws)
{
    // The server admits only the peers of its accept list; without one (or
    // for data from elsewhere) the message itself must carry the token.
    const bool listed = ws && !m_webSocketServer->acceptList().isEmpty();
    if (!listed) {
        const QString sent = QJsonDocument::fromJson(data).object().value(QStringLiteral("token")).toString();
        // An empty configured token refuses the message outright. Without that test, a message
        // with no token would read as an empty string and match it.
        if (m_token.isEmpty() || sent != m_token) {
            const QString peer = ws ? ws->peerAddress().toString() : QStringLiteral("?");
            setLastError(QStringLiteral("Zahtjev klijenta %1 odbijen: klijent nije ovlascen").arg(peer));
            qCritical() << objectName() << lastError();
            return;
        }
    }
    // A client's clone request and its pushes are commands, answered to
    // that client; anything else is a request to pass.
    const QJsonObject message = QJsonDocument::fromJson(data).object();
    const QString command = message.value(QStringLiteral("command")).toString();
    if (command == QLatin1String("clone") || command == QLatin1String("push")) {
        // The command is carried out before the socket is looked at, so a push takes effect even
        // when there is no one to answer.
        const QJsonObject reply = command == QLatin1String("clone") ? cloneReply(message) : pushReply(message);
        if (ws)
            m_webSocketServer->write(QJsonDocument(reply).toJson(QJsonDocument::Indented), ws);
        return;
    }
    process(data);
    qWarning() << "return to all";
}

// The index is echoed from the message. When the message has none, the undefined value leaves the
// key out of the reply.
QJsonObject AccessCenter::replyEnvelope(const QJsonObject &message) const
{
    return QJsonObject{{QStringLiteral("index"), message.value(QStringLiteral("index"))},
                       {QStringLiteral("version"), m_version},
                       {QStringLiteral("status"), m_statusObject}};
}

// Reads the models as they stand in memory, without a query of its own. A displays entry whose
// object has been deleted is skipped, as in notify().
QJsonObject AccessCenter::cloneReply(const QJsonObject &message) const
{
    const auto rowsOf = [](const QList<Record *> &rows) {
        QJsonArray array;
        for (const Record *row : rows)
            array.append(row->toJson());
        return array;
    };
    QJsonObject reply = replyEnvelope(message);
    reply.insert(QStringLiteral("command"), QStringLiteral("clone"));
    reply.insert(QStringLiteral("subject"), rowsOf(SubjectModel::instance()->rows));
    reply.insert(QStringLiteral("presence"), rowsOf(m_presenceModel->rows));
    reply.insert(QStringLiteral("item"), rowsOf(ItemModel::instance()->rows));
    reply.insert(QStringLiteral("route"), rowsOf(m_routeModel->rows));
    reply.insert(QStringLiteral("graph"), rowsOf(m_graphModel->rows));
    QJsonArray displays;
    for (auto it = m_displays.constBegin(); it != m_displays.constEnd(); ++it) {
        if (!it.value())
            continue;
        displays.append(QJsonObject{{QStringLiteral("code"), it.key()},
                                    {QStringLiteral("text"), it.value()->property("text").toString()},
                                    {QStringLiteral("connected"), it.value()->property("connected").toBool()}});
    }
    reply.insert(QStringLiteral("display"), displays);
    qDebug() << objectName() << "Clone za klijenta" << message.value(QStringLiteral("user_id")).toInt();
    return reply;
}

// Presence is handled before status, and the first refusal ends the push: if the move fails, an
// icon in the same message is not applied. If only the status is refused, a move made before it
// stands.
QJsonObject AccessCenter::pushReply(const QJsonObject &message)
{
    QJsonObject reply = replyEnvelope(message);
    // Records the error, logs it and returns the reply with the error added, so a caller can
    // refuse and leave in one statement.
    const auto refuse = [this, &reply](const QString &text) {
        setLastError(text);
        qCritical() << objectName() << text;
        reply.insert(QStringLiteral("error"), QJsonObject{{QStringLiteral("text"), text}});
        return reply;
    };
    if (message.contains(QStringLiteral("presence"))) {
        // Only the location of an open presence moves, and only to a known subject.
        const QJsonObject presence = message.value(QStringLiteral("presence")).toObject();
        const int id = presence.value(QStringLiteral("id")).toInt();
        const int location = presence.value(QStringLiteral("location_id")).toInt();
        // A missing or non-numeric id reads as 0 and is looked up like any other; an id not among
        // the open presences is refused.
        auto *document = static_cast<Document *>(m_presenceModel->rowsById.value(id));
        if (!document)
            return refuse(QStringLiteral("Dokument prisustva %1 nije otvoren").arg(id));
        if (!SubjectModel::instance()->rowsById.contains(location))
            return refuse(QStringLiteral("Lokacija %1 nije poznata").arg(location));
        // Through the model, so that its count of who is where follows.
        const int previous = document->locationId();
        m_presenceModel->relocate(document, location);
        // The move is made in memory first and then saved. When saving fails, the document is
        // moved back, so memory and database agree on where the subject is.
        if (!document->dbSave()) {
            m_presenceModel->relocate(document, previous);
            return refuse(QStringLiteral("Greska cuvanja dokumenta prisustva ") + document->lastError());
        }
        m_pendingPresence.append(document);
        notify();
    }
    if (message.contains(QStringLiteral("status"))) {
        const QJsonValue icon = message.value(QStringLiteral("status")).toObject().value(QStringLiteral("icon"));
        if (!icon.isString())
            return refuse(QStringLiteral("Status bez ikone"));
        setActiveIcon(icon.toString());
    }
    // The envelope copied the status before setActiveIcon() could change it; inserting it again
    // gives the client the current one.
    reply.insert(QStringLiteral("status"), m_statusObject);
    return reply;
}

QByteArray AccessCenter::process(QByteArray data)
{
    qCritical() << "Funkcija napustena..." << (sender() ? sender()->objectName() : QString()) << data.size();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    qDebug() << objectName() << "JSON parse result:\r\n" << error.errorString();
    // Data that does not parse gives an empty object. The request then has no card and no subject,
    // so accessRequest() refuses it and still tries to store the event.
    QJsonObject request = document.object();

    // A peer names a card, never a subject: the holder is the one the card
    // model knows for that card.
    request.remove(QStringLiteral("token"));
    request.remove(QStringLiteral("subject_id"));
    int cardId = request.value(QStringLiteral("card_id")).toInt();
    QString code = request.value(QStringLiteral("card_code")).toString();
    QString type = request.value(QStringLiteral("card_type")).toString();
    // A nested card object takes precedence over the loose card fields, including where it lacks
    // one: an absent id becomes 0 and does not fall back on card_id. accessRequest() reads the
    // card the same way.
    if (request.contains(QStringLiteral("card"))) {
        QJsonObject card = request.value(QStringLiteral("card")).toObject();
        card.remove(QStringLiteral("subject_id"));
        cardId = card.value(QStringLiteral("id")).toInt();
        code = card.value(QStringLiteral("code")).toString();
        type = card.value(QStringLiteral("type")).toString();
        request.insert(QStringLiteral("card"), card);
    }
    // Puts the known holder in place of any claimed one. If a peer sends card 12 with subject 9
    // and the model has card 12 under subject 7, the 9 is already gone and 7 goes in. An unknown
    // card, or one without a holder, leaves no subject and ends in a refusal.
    if (const Card *card = requestCard(cardId, code, type)) {
        if (card->subjectId() != 0)
            request.insert(QStringLiteral("subject_id"), card->subjectId());
    }
    // Not owned here: hand() keeps the event alive until 64 newer ones have been handed out, so it
    // is read at once and not deleted.
    Access *access = accessRequest(request);
    return access->toJsonBytes(QJsonDocument::Compact);
}

QJsonObject AccessCenter::jsonRequest(QJsonObject request)
{
    // No command is served here; the peer learns that much.
    Q_UNUSED(request)
    return QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("text"), QStringLiteral("Nepoznata komanda")}}}};
}

// Continues from the highest number known for today and steps over numbers still held by open
// documents, which may date from earlier days.
int AccessCenter::nextNumber()
{
    const QString today = TimeSource::now().toString(QStringLiteral("yyyy-MM-dd"));
    int candidate = 1;
    if (m_dayNumbers.contains(today)) {
        candidate = m_dayNumbers.value(today) + 1;
    } else {
        // The first number of a new day starts again from 1 and drops the counters of other days.
        m_dayNumbers.clear();
    }
    // The scan starts over after each step, because a row already passed may hold the new
    // candidate. With 4 recorded for today and open rows numbered 6 and 5 in that order, 5 is
    // taken, then 6, and the result is 7.
    for (bool taken = true; taken;) {
        taken = false;
        for (Record *row : qAsConst(m_presenceModel->rows)) {
            if (static_cast<Document *>(row)->number() == candidate) {
                qWarning() << objectName() << candidate
                           << " se ne moze iskoristiti jer postoji stariji nedovrsen zapis sa istim brojem";
                ++candidate;
                taken = true;
                break;
            }
        }
    }
    // Recorded at once, so another call on the same day gives a higher number even if this one was
    // not used.
    m_dayNumbers[today] = candidate;
    return candidate;
}

// ------------------------------------------------------------ decision

Card *AccessCenter::requestCard(int cardId, const QString &code, const QString &type) const
{
    CardModel *cards = CardModel::instance();
    // The id is tried first. An id that the model does not know falls back on code and type, and
    // null is returned when the code is empty or finds nothing.
    if (cardId > 0) {
        if (Record *row = cards->rowsById.value(cardId))
            return static_cast<Card *>(row);
    }
    return code.isEmpty() ? nullptr : cards->findCard(code, type);
}

// Marks the event in memory only; saving it is left to the caller.
bool AccessCenter::refuse(Access *access, const QString &message)
{
    access->setGranted(false);
    access->setMessage(message);
    return false;
}

// Creates the event before anything is checked, so that a refusal can be stored like a grant. The
// tests then run in order and the first one to refuse sets the message. The returned event belongs
// to the centre.
Access *AccessCenter::accessRequest(QJsonObject request)
{
    auto *access = new Access;

    // Place: the checkpoint's description, then the single ids.
    int checkpointId = 0, enterAreaId = 0, leaveAreaId = 0;
    bool enabled = true;
    if (request.contains(QStringLiteral("checkpoint"))) {
        const QJsonObject checkpoint = request.value(QStringLiteral("checkpoint")).toObject();
        checkpointId = checkpoint.value(QStringLiteral("id")).toInt();
        enterAreaId = checkpoint.value(QStringLiteral("enter_area_id")).toInt();
        leaveAreaId = checkpoint.value(QStringLiteral("leave_area_id")).toInt();
        // A checkpoint description that does not say it is enabled counts as disabled, whereas a
        // request with no description at all counts as enabled.
        enabled = checkpoint.value(QStringLiteral("enabled")).toBool(false);
    }
    // The single ids win over those of the description: enter_area_id 8 beside a checkpoint with
    // area 5 gives 8.
    if (request.contains(QStringLiteral("checkpoint_id")))
        checkpointId = request.value(QStringLiteral("checkpoint_id")).toInt();
    if (request.contains(QStringLiteral("enter_area_id")))
        enterAreaId = request.value(QStringLiteral("enter_area_id")).toInt();
    if (request.contains(QStringLiteral("leave_area_id")))
        leaveAreaId = request.value(QStringLiteral("leave_area_id")).toInt();
    access->setEnterAreaId(enterAreaId);
    access->setLeaveAreaId(leaveAreaId);
    access->setCheckpointId(checkpointId);

    // Choice: the option picked at the terminal names the area entered.
    const int choiceId = request.value(QStringLiteral("choice_id")).toInt();
    // Only the event takes over the area of the choice; the local enterAreaId keeps the requested
    // one. A choice that is not found is logged and the request goes on with the requested area.
    if (choiceId != 0) {
        access->setChoiceId(choiceId);
        SubjectGraph choice;
        choice.dbLoad(choiceId);
        if (choice.isEmpty())
            qCritical() << objectName() << "Izbor " << choiceId << " nije pronađen u relacijama";
        else
            access->setEnterAreaId(choice.parentId());
    }

    // Time.
    bool timeValid = true;
    QDateTime accessTime;
    // Remembered for the lateness test further down, which applies to times the request brought.
    // One from 12 seconds ago gives 12000 ms and is refused, one from 8 seconds ago passes, and
    // one 15 seconds ahead gives -15000 and is refused.
    const bool timeGiven = request.contains(QStringLiteral("access_time"));
    if (timeGiven) {
        accessTime = StoredTime::parse(request.value(QStringLiteral("access_time")).toString());
        timeValid = accessTime.isValid();
        // The column needs a time: a refused event keeps when it was heard.
        if (!timeValid)
            accessTime = TimeSource::now();
    } else {
        accessTime = TimeSource::now();
        // The clock source is noted just for times taken here, since it says nothing about a time
        // that came with the request.
        access->setClockSource(Clock::instance()->clockSource());
    }
    access->setAccessTime(accessTime);

    // Card and subject asked for.
    int cardId = 0, holder = 0;
    QString cardType, cardCode;
    if (request.contains(QStringLiteral("card"))) {
        const QJsonObject card = request.value(QStringLiteral("card")).toObject();
        cardId = card.value(QStringLiteral("id")).toInt();
        cardType = card.value(QStringLiteral("type")).toString();
        cardCode = card.value(QStringLiteral("code")).toString();
        holder = card.value(QStringLiteral("subject_id")).toInt();
    } else {
        cardId = request.value(QStringLiteral("card_id")).toInt();
        cardType = request.value(QStringLiteral("card_type")).toString();
        cardCode = request.value(QStringLiteral("card_code")).toString();
    }
    access->setCardId(cardId);
    access->setCardType(cardType);
    access->setCardCode(cardCode);
    // A subject at the top level overrides the card's own. process() fills it from the card model;
    // other callers of this slot supply it themselves.
    if (request.contains(QStringLiteral("subject_id")))
        holder = request.value(QStringLiteral("subject_id")).toInt();

    Subject *subject = holder == 0 ? nullptr : static_cast<Subject *>(SubjectModel::instance()->rowsById.value(holder));
    bool decided = false;
    if (!subject) {
        refuse(access, QStringLiteral("Nepoznat subjekat, pristup nije dozvoljen. Kartica: ") + cardCode);
        decided = true;
    } else {
        access->setSubjectId(subject->id());
        // May be null, because the subject can be named without a known card. Validity is then not
        // tested and the remaining tests decide.
        const Card *card = requestCard(cardId, cardCode, cardType);
        if (!isActiveStatus(subject->status())) {
            refuse(access, subject->name() + QStringLiteral(" nije aktivan, pristup nije dozvoljen //TODO provjeriti na serveru ako moze"));
            decided = true;
        } else if (card && !card->isValid()) {
            refuse(access, subject->name() + QStringLiteral(" kartica nije važeća, pristup nije dozvoljen. Kartica: ") + cardCode);
            decided = true;
        } else if (!timeValid) {
            refuse(access, subject->name() + QStringLiteral(" Neispravno vrijeme pristupa, pristup nije dozvoljen"));
            decided = true;
        }
    }

    // The bits collect what a rule would have to excuse. A disabled checkpoint leading to a full
    // area gives 2 + 4 = 6. Repeat and Capacity do not occur together, since capacity is looked at
    // only when the passage is no repeat.
    if (!decided) {
        // Requirements: the repeat and capacity tests use the area the
        // request named, not the chosen option's.
        int bits = enabled ? 0 : Conditions;
        const Document *presence = m_presenceModel->customerPresence(subject->id());
        bool repeat = false;
        if (presence) {
            // Only a subject inside repeats: its last granted event says where it went in.
            Access *last = AccessModel::lastGranted(subject->id());
            // For a subject last let into area 5, a request for 5 is a repeat, while area 6 or an
            // exit, which names area 0, is not.
            repeat = last && last->enterAreaId() == enterAreaId;
            // lastGranted() hands over an object that this caller must free; deleting null is
            // harmless.
            delete last;
        }
        if (repeat) {
            bits |= Repeat;
        } else {
            if (!presence)
                qDebug() << objectName() << subject->name() << " Nema prethodni dokument, oznaceno da nije ponavljanje";
            const QList<SubjectGraph *> capacity = m_rules->byChild(QStringLiteral("capacity"), enterAreaId);
            // The first capacity relation counts, and none or a weight of 0 means no limit. With
            // weight 20 and 20 inside, free is 0 and the bit is set; at 19 inside there is still
            // one place.
            if (!capacity.isEmpty() && capacity.first()->weight() > 0) {
                const int weight = capacity.first()->weight();
                const int free = weight - m_presenceModel->occupied(enterAreaId);
                qDebug() << objectName() << "Zona ima ogranicen broj mjesta " << weight << ", slobodno " << free;
                if (free < 1)
                    bits |= Capacity;
            }
        }
        // checkAccess() receives nothing but the event, so the bits travel inside it.
        access->setValue(QStringLiteral("requirements"), bits);

        // A time taken here is now; only a time the request brought can be off.
        const qint64 late = timeGiven ? accessTime.msecsTo(TimeSource::now()) : 0;
        // Up to the tolerance either way: a terminal's clock a little
        // ahead passes, an event replayed later or far ahead does not.
        if (late > clockTolerance)
            refuse(access, subject->name() + QStringLiteral(" Moguca razlika u satu ili stariji dogadjaj, pristup nije dozvoljen"));
        else if (late < -clockTolerance)
            refuse(access, subject->name() + QStringLiteral(" Vrijeme pristupa je u buducnosti, pristup nije dozvoljen"));
        else
            checkAccess(access);
    }

    if (!access->isGranted()) {
        access->setGranted(false);
        // The picture is named after the stored event: without one it would
        // land under id 0, overwritten and never sent.
        if (!access->dbSave())
            qCritical() << objectName() << "Greska cuvanja pristupa" << access->lastError();
        else if (request.contains(QStringLiteral("image")))
            writeImage(access, request.value(QStringLiteral("image")).toString());
    } else {
        // Held before keepPresence(), which may put the event into a document and let that
        // document go on an exit. The hand() at the end then finds the observer in place and just
        // returns the event.
        hand(access);
        // May turn the grant into a refusal, so the event's final state is known only after this
        // call.
        keepPresence(access, subject);
    }
    requestSync();
    return hand(access);
}

// Opens a presence document or moves the open one, then stores it together with the event. Memory
// is changed first and put back if the write fails. Returns the document while it stays open, and
// null after a failed write or an exit.
Document *AccessCenter::keepPresence(Access *access, const Subject *subject)
{
    Document *document = m_presenceModel->customerPresence(subject->id());
    const bool opened = !document;
    // A passage that is not stored leaves the document where and as it was:
    // open, in its area, without the number the rolled-back counter would
    // hand out again.
    const QStringList kept{QStringLiteral("location_id"), QStringLiteral("status"), QStringLiteral("supplier_id"),
                           QStringLiteral("number"), QStringLiteral("code")};
    // Holds the old values in the order of the kept list, because they are restored by position.
    QVariantList before;
    if (opened) {
        qDebug() << objectName() << "Kreiram novi dokument prisustva za " << subject->name();
        document = PresenceModel::createPresence(m_presenceModel, subject->id(), access->enterAreaId(), access->accessTime(),
                                                   QStringLiteral("access"));
    } else {
        qDebug() << objectName() << "Postoji otvoren dokument prisustva za " << subject->name();
        for (const QString &column : kept)
            before << document->value(column);
        m_presenceModel->relocate(document, access->enterAreaId());
    }

    AccessModel *events = document->accessModel();
    if (events->rowCount() > 0) {
        // The last row is the previous event, whose stay ends with this one. From 08:00:00 to
        // 08:12:30 it gets 750 seconds; without a valid time it gets 0.
        Access *previous = events->at(events->rowCount() - 1);
        qDebug() << objectName() << "Postoji prethodni zapis, izracunavam trajannje";
        const QDateTime since = previous->value(QStringLiteral("access_time")).toDateTime();
        previous->setDuration(since.isValid() ? int(since.secsTo(access->accessTime())) : 0);
    }
    const bool exit = access->enterAreaId() == 0;
    if (exit) {
        qDebug() << objectName() << "Izlaz... zatvaram dokument";
        document->prepareNumber();
    }

    // The document, the previous event's duration, this event and, on an
    // exit, the document's number are one write: one commit (one wait for
    // the disk) per passage, and a failure leaves none of them half stored.
    QSqlDatabase db = Baza::instance()->database();
    SqlTransaction transaction(db);
    // A transaction that did not start counts as a failed write. The later steps are guarded by
    // this flag, so after one failure the rest are not attempted.
    bool stored = transaction.isActive();
    // A failure here is logged but does not clear the flag: the exit is still stored.
    if (stored && exit && !PresenceModel::closePresenceInTransaction(document, access->leaveAreaId(), db))
        qCritical() << objectName() << "Dokument prisustva nije numerisan" << document->id();
    stored = stored && document->dbSaveInTransaction();
    if (stored) {
        // The document is saved before the event because a new document has its id only after the
        // save, and the event must refer to it.
        access->setDocumentId(document->id());
        stored = access->dbSave();
    }
    stored = stored && transaction.commit();
    // Told the outcome in both cases, so that the document can finish the save begun in the
    // transaction.
    document->endSave(stored);
    if (!stored) {
        // Must come before the refused event is saved below, which would otherwise be written
        // inside the failed transaction.
        transaction.rollback();
        // Takes the first error text that is not empty: the document's, then the event's, then the
        // transaction's.
        const QString reason = !document->lastError().isEmpty() ? document->lastError()
                               : !access->lastError().isEmpty() ? access->lastError()
                                                                : transaction.error();
        qCritical() << objectName() << "Greska cuvanja dokumenta prisustva" << reason;
        // A document opened for this passage has not joined the model yet, so it is simply deleted
        // unless someone observes it.
        if (opened) {
            if (document->observerCount() == 0)
                delete document;
        } else {
            for (int i = 0; i < kept.size(); ++i)
                document->setValue(kept.at(i), before.at(i));
            // The location was put back directly as a value; going through the model as well lets
            // its count of who is where follow.
            m_presenceModel->relocate(document, document->locationId());
        }
        // A passage that cannot be recorded is not let through; what can
        // still be stored of it is stored as refused.
        if (access->id() != 0)
            access->dbDetach();
        // The event is stored on its own now, so it must not point to a document that was not
        // saved with it.
        access->setDocumentId(0);
        refuse(access, access->subjectName() + QStringLiteral(" Greska upisa prolaza, pristup nije dozvoljen"));
        if (!access->dbSave())
            qCritical() << objectName() << "Greska cuvanja pristupa" << access->lastError();
        return nullptr;
    }
    // Models are touched only after the commit, so they do not show a passage that the database
    // lacks.
    events->addRow(access, false);
    if (opened)
        m_presenceModel->addPresence(document);

    // Compares the pointer and not just the id, to be sure that the row in the model is this very
    // document.
    const bool inModel = m_presenceModel->rowsById.value(document->id()) == document;
    // Queued only while clients are connected, so the list does not grow with no one listening. It
    // is sent before a closed document is removed below, while it can still be turned into JSON.
    if (m_webSocketServer->socketCount() > 0) {
        m_pendingPresence.append(document);
        notify();
    }
    // A closed document leaves the model, so the next entry opens a new one.
    if (document->status() != QLatin1String("open")) {
        // A document outside the model is deleted here instead, provided that the model is its
        // parent and nobody observes it.
        if (inModel)
            m_presenceModel->removePresence(document);
        else if (document->parent() == m_presenceModel && document->observerCount() == 0)
            delete document;
        return nullptr;
    }
    return document;
}

// The event must be saved first, since its id is the file name: event 42 goes to 42.jpg under the
// working directory, replacing a file of that name. A failure is logged and does not change the
// decision.
void AccessCenter::writeImage(const Access *access, const QString &base64) const
{
    const QString folder = QStringLiteral("./image/access");
    const bool made = QDir().mkpath(folder);
    qDebug() << "Create image access dir " << folder << made;
    QFile file(folder + QLatin1Char('/') + QString::number(access->id()) + QStringLiteral(".jpg"));
    const bool opened = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    qDebug() << "Open file " << file.fileName() << opened;
    if (!opened)
        return;
    const qint64 written = file.write(QByteArray::fromBase64(base64.toLatin1()));
    qDebug() << file.fileName() << "write data" << written;
    file.close();
}

// Called after refusals as well as grants. syncNow is looked up by name at run time, so it has to
// remain a slot or an invokable method.
void AccessCenter::requestSync()
{
    if (m_accessSync)
        QMetaObject::invokeMethod(m_accessSync, "syncNow");
}

Access *AccessCenter::hand(Access *access)
{
    // Keeps an event from entering the list twice, which would later release it twice.
    if (access->hasObserver(&m_holder))
        return access;
    access->addObserver(&m_holder);
    m_handed.append(access);
    // With 64 events held, the 65th pushes out the oldest. That one is deleted only when no
    // observer besides the centre is left.
    while (m_handed.size() > handedEvents) {
        Access *old = m_handed.takeFirst();
        old->removeObserver(&m_holder);
        if (old->observerCount() == 0)
            delete old;
    }
    return access;
}

// Looks for one rule that lets the subject in and stops there. A rule counts if it concerns the
// subject or one of its groups, names the place or the checkpoint, excuses the bits that are set
// and is open at this hour.
void AccessCenter::checkAccess(Access *access)
{
    if (recordDebugEnabled())
        qDebug() << objectName() << "checkAccess" << access->toJsonBytes(QJsonDocument::Indented);
    // An exit has no area to enter, so it is judged by the rules of the area being left.
    const int place = access->enterAreaId() != 0 ? access->enterAreaId() : access->leaveAreaId();
    const int subjectId = access->subjectId();
    // The subject itself comes first, then its direct groups; groups that contain those groups are
    // not followed.
    QList<int> admitted{subjectId};
    for (const SubjectGraph *group : m_rules->byChild(QStringLiteral("group"), subjectId))
        admitted.append(group->parentId());

    const int bits = access->value(QStringLiteral("requirements")).toInt();
    const QString name = access->subjectName();
    access->setGranted(false);
    for (const SubjectGraph *rule : m_rules->byChild(QStringLiteral("access"), admitted)) {
        if (rule->parentId() != place && rule->parentId() != access->checkpointId())
            continue;
        // The weight of a rule is the set of bits it excuses. With bits 6, a weight of 2 leaves 6
        // & ~2 = 4, so Capacity still stands and the next rule is tried; a weight of 6 leaves 0.
        const int unexcused = bits & ~rule->weight();
        if (unexcused & Repeat) {
            access->setMessage(name + QStringLiteral(" Nije dozvoljeno ponavljanje ulaza/izlaza"));
            continue;
        }
        if (unexcused & Conditions) {
            access->setMessage(name + QStringLiteral(" Nisu zadovoljeni uslovi ulaza/izlaza"));
            continue;
        }
        if (unexcused & Capacity) {
            access->setMessage(name + QStringLiteral(" Kapacitet popunjen"));
            continue;
        }
        // The schedule is written in the name of the rule. Outside its hours the rule is passed
        // over, and another may still grant.
        if (!periodCheck(rule->name()))
            continue;
        access->setGranted(true);
        QString message = name + QStringLiteral(" (") + QString::number(subjectId) + QStringLiteral(") Dozvoljen pristup ");
        // The additions tell which requirements the rule excused, so the log and the stored
        // message show more than a plain grant.
        if (bits & Repeat)
            message += QStringLiteral(" (ponovljen)");
        if (bits & Conditions)
            message += QStringLiteral(" (bezuslovan)");
        if (bits & Capacity)
            message += QStringLiteral(" (prekobrojan)");
        access->setMessage(message);
        break;
    }
    if (!access->isGranted())
        access->setMessage(name + QStringLiteral(" Zabranjen pristup"));
    qDebug() << objectName() << access->message();
}

bool AccessCenter::periodCheck(QString range)
{
    // The schedule is read from where it matched, whatever stands around it.
    static const QRegularExpression schedule(
        QStringLiteral("([0-1]{7}) ([0-2][0-9]:[0-5][0-9]) ([0-2][0-9]:[0-5][0-9])"));
    const QRegularExpressionMatch match = schedule.match(range);
    // Text without a schedule sets no limit, so a rule with an ordinary name holds at any time.
    if (!match.hasMatch())
        return true;
    const QString days = match.captured(1);
    // The pattern fixed the digits: hours and minutes are read straight
    // (an hour past 23 makes no valid time, as the written form would not).
    const auto clock = [&match](int group) {
        const QStringRef text = match.capturedRef(group);
        // Characters 0-1 are the hour and 3-4 the minutes, so "08:30" gives 8 and 30. "24:00" fits
        // the pattern but makes an invalid time, which the tests below treat as no limit on that
        // side.
        return QTime(text.left(2).toInt(), text.mid(3, 2).toInt());
    };
    const QTime start = clock(2);
    const QTime end = clock(3);
    const QDateTime now = TimeSource::now();
    // Qt counts Monday as 1 and the digits start at 0. For "1111100" a Wednesday reads position 2
    // and passes, while a Saturday reads position 5 and is refused.
    const int day = now.date().dayOfWeek() - 1;
    const QTime time = now.time();
    if (days.at(day) == QLatin1Char('0'))
        return false;
    if (start.isValid() && time < start)
        return false;
    // The start is included and the end is not: with 08:00 to 16:00, 08:00:00 passes and 16:00:00
    // does not. Both times belong to the same day, so the start must come before the end.
    if (end.isValid())
        return time < end;
    return true;
}
