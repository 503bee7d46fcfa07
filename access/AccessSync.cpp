/*
 * Keeps a site in step with its server through JSON posts. A single-shot timer starts rollCall,
 * which makes sure the clock is set, pushes unsynced access events, then queued files, and last
 * fetches master data with pull or, once the daily time has passed, with clone. The outcome
 * decides the delay to the next run. postRequest waits in a local event loop, so other slots can
 * run in the middle of a push: m_running keeps roll calls from nesting and m_pushing keeps one
 * event from being sent twice at once.
 */
#include "AccessSync.h"

#include "Access.h"
#include "AccessModel.h"
#include "Card.h"
#include "CardModel.h"
#include "Clock.h"
#include "QueryMembers.h"
#include "Subject.h"
#include "SubjectGraph.h"
#include "SubjectGraphModel.h"
#include "SubjectModel.h"
#include "TimeSource.h"
#include "Updater.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

namespace {

// Consecutive failed pushes after which a roll call gives up.
constexpr int maxFailures = 5;
// A server time before this (2020-01-01) is a broken clock, not a time.
constexpr qint64 earliestServerTime = 1577836800;
// Used once for starting and once for finishing the command, so with the extra second after a kill
// setClock can block its thread for about 21 seconds.
constexpr int clockCommandWaitMs = 10000;

// Starts at 0, so an empty model answers 0.
template<typename M>
int highestVersion(const M *model)
{
    int highest = 0;
    for (const Record *row : model->rows)
        highest = qMax(highest, row->value(QStringLiteral("version")).toInt());
    return highest;
}

} // namespace

AccessSync::AccessSync(QObject *parent)
    : Object(parent)
{
    setObjectName(QStringLiteral("AccessSync"));
    m_rollCallTimer = new QTimer(this);
    m_rollCallTimer->setSingleShot(true);
    connect(m_rollCallTimer, &QTimer::timeout, this, &AccessSync::rollCall);
    // Files left over from an earlier run are queued before the timer starts, so the first roll
    // call already sends them.
    loadQueue();
    // Fires from the event loop, not from here, which leaves room to set the url and centre id
    // right after construction.
    m_rollCallTimer->start(100);
}

AccessSync::~AccessSync() = default;

void AccessSync::setUrl(QString url)
{
    if (m_url == url)
        return;
    m_url = url;
    emit urlChanged(url);
}

void AccessSync::setCenterId(int centerId)
{
    if (m_centerId == centerId)
        return;
    m_centerId = centerId;
    emit centerIdChanged(centerId);
}

// A file being pushed at this moment is not listed, since runRollCall takes it off the queue
// first.
QJsonArray AccessSync::files() const
{
    QJsonArray array;
    for (const QueuedFile &file : m_files)
        array.append(file.object);
    return array;
}

// The whole interval the timer was armed with, not the time left; -1 when no roll call is armed.
int AccessSync::pendingInterval() const
{
    return m_rollCallTimer->isActive() ? m_rollCallTimer->interval() : -1;
}

// ------------------------------------------------------------ transport

QJsonObject AccessSync::initRequest()
{
    QJsonObject o;
    QJsonObject center;
    if (Updater::hasInstance())
        center = Updater::instance()->jsonObjectInit();
    // 0 means no centre id is set. Any other value replaces an id that came from the Updater.
    if (m_centerId != 0)
        center.insert(QStringLiteral("id"), m_centerId);
    if (!center.isEmpty())
        o.insert(QStringLiteral("center"), center);
    QueryMembers::insert(&o, m_url);
    o.insert(QStringLiteral("time"), Clock::instance()->toJsonObject());
    return o;
}

// Blocks the caller but not the event loop, so slots and timers still run while it waits. Timeout,
// oversized reply, network error and bad JSON all set lastError and return an empty object; valid
// JSON that is not an object also comes back empty, without an error.
QJsonObject AccessSync::postRequest(const QJsonObject &request)
{
    if (m_url.isEmpty()) {
        setLastError(tr("Adresa servera za sinhronizaciju (url) nije podesena, nista nije poslato"));
        qCritical().noquote() << objectName() << lastError();
        return QJsonObject();
    }
    QElapsedTimer elapsed;
    elapsed.start();
    const QByteArray body = QJsonDocument(request).toJson(QJsonDocument::Indented);
    QNetworkAccessManager manager;
    QNetworkRequest post(QUrl(m_url, QUrl::TolerantMode));
    post.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Pictures make bodies large: the log gets their start.
    qDebug().noquote() << objectName() << "Request (post) " << m_url << "\n" << body.left(2000);

    QNetworkReply *reply = manager.post(post, body);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool timedOut = false;
    bool tooLarge = false;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // abort makes the reply emit finished, which ends the loop. The flag is set first so that the
    // reason can be told from an ordinary network error afterwards.
    connect(&limit, &QTimer::timeout, &loop, [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    // total is -1 when the server gives no length, so the bytes received are checked as well. The
    // flag keeps further progress signals from aborting again.
    connect(reply, &QNetworkReply::downloadProgress, &loop, [&tooLarge, reply](qint64 received, qint64 total) {
        if (!tooLarge && (received > maxReplySize || total > maxReplySize)) {
            tooLarge = true;
            reply->abort();
        }
    });
    // A reply that has already finished will not emit finished again, and the loop would have
    // nothing to end it.
    if (!reply->isFinished()) {
        limit.start(m_timeout);
        loop.exec();
    }

    QJsonObject result;
    // The two flags come before the reply's own error, which after abort would only say that the
    // operation was cancelled.
    if (timedOut || tooLarge || reply->error() != QNetworkReply::NoError) {
        const QString reason = timedOut   ? tr("nema odgovora u roku od %1 ms").arg(m_timeout)
                               : tooLarge ? tr("odgovor veci od %1 bajtova").arg(maxReplySize)
                                          : reply->errorString();
        setLastError(tr("Server ne odgovara na zahtjev\nGreska: %1").arg(reason));
        qCritical().noquote() << objectName() << lastError();
    } else {
        const QByteArray data = reply->readAll();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(data, &error);
        if (error.error != QJsonParseError::NoError) {
            setLastError(QStringLiteral("JSON parse Error: %1").arg(error.errorString()));
            qCritical() << objectName() << "JSON parse Error:" << error.error << "\r\n" << data.left(2000);
        } else {
            result = document.object();
            qDebug().noquote() << objectName() << "Response (" << elapsed.elapsed() << "ms):\n"
                               << QJsonDocument(result).toJson(QJsonDocument::Indented).left(2000);
        }
    }
    // The reply is a child of the local manager and goes first, after its data has been read.
    delete reply;
    return result;
}

// ------------------------------------------------------------ roll call

void AccessSync::syncNow()
{
    if (sender())
        qDebug() << objectName() << sender()->objectName() << "Pokrenuo sinhronizaciju";
    else
        qDebug() << objectName() << "Rucno pokrenuta sinhronizaciju";
    // Restarts the one timer, so a longer wait is cut short and several calls within 10 ms end in
    // a single roll call.
    m_rollCallTimer->start(10);
}

void AccessSync::arm(int interval)
{
    m_rollCallTimer->start(interval);
}

void AccessSync::rollCall()
{
    // Requests wait in local event loops: a roll call asked for meanwhile
    // runs once this one has ended, never inside it.
    if (m_running) {
        qDebug() << objectName() << "Sinhronizacija u toku, nova slijedi po zavrsetku";
        m_again = true;
        return;
    }
    m_running = true;
    // The object may be deleted while a request waits in its event loop. After that no member may
    // be touched, not even m_running.
    QPointer<AccessSync> alive(this);
    const bool complete = runRollCall();
    if (!alive)
        return;
    m_running = false;
    // The flag is cleared before arming. A request made meanwhile wins over the result: the next
    // run comes after 10 ms whether this one was complete or not.
    const bool again = m_again;
    m_again = false;
    arm(again ? 10 : complete ? longInterval : shortInterval);
}

// Returns true only when nothing was left to push and a pull or clone was attempted; false makes
// rollCall use shortInterval. The reply to that last fetch does not change the result.
bool AccessSync::runRollCall()
{
    if (m_url.isEmpty()) {
        setLastError(tr("Adresa servera za sinhronizaciju (url) nije podesena, nista nije poslato"));
        qCritical().noquote() << objectName() << lastError();
        return false;
    }
    const QTime now = TimeSource::currentTime();
    // The clone falls due when two roll calls lie on either side of m_cloneTime. With 03:00 set,
    // calls at 02:50 and 03:05 make it due, while the next at 03:15 does not, as the last call is
    // then past 03:00. The first call after a start only records its time. m_cloneDue outlives a
    // roll call that fails before reaching the clone.
    if (m_lastRollCall.isValid() && m_lastRollCall < m_cloneTime) {
        m_lastRollCall = now;
        if (now >= m_cloneTime)
            m_cloneDue = true;
    } else {
        m_lastRollCall = now;
    }

    Clock *clock = Clock::instance();
    // Sources up to Clock::File are not good enough to sync with. The server is asked for the
    // time, and if the source is still no better the roll call ends before anything is pushed.
    if (clock->clockSource() <= Clock::File) {
        qDebug() << objectName() << "rollColl getTime"
                 << QMetaEnum::fromType<Clock::ClockSource>().valueToKey(clock->clockSource());
        getTime();
    }
    int failures = 0;
    if (clock->clockSource() <= Clock::File)
        return false;

    int lastStored = 0;
    for (;;) {
        // Events go before files and master data: as long as one is unsynced the loop comes back
        // here. The event belongs to this block, and each way out deletes it.
        if (Access *access = AccessModel::firstUnsynced()) {
            const int id = access->id();
            if (id == lastStored) {
                // The server took it but its id could not be stored here:
                // pushing it again at once would never end.
                setLastError(tr("Dogadjaj %1 sinhronizovan, ali remote_id nije sacuvan").arg(id));
                qCritical().noquote() << objectName() << lastError();
                delete access;
                return false;
            }
            qDebug() << objectName() << "rollColl pushAccess";
            const int remote = pushAccess(access);
            delete access;
            if (remote == 0) {
                // Five failures in a row are tolerated and the sixth ends the roll call. A
                // success, of an event or a file, starts the count again.
                if (++failures > maxFailures)
                    return false;
                continue;
            }
            failures = 0;
            lastStored = id;
            continue;
        }
        if (m_files.isEmpty()) {
            // Reached when an event push failed and no unsynced event is left now, for example
            // because another call sent it. The pass still counts as incomplete.
            if (failures != 0)
                return false;
            if (m_cloneDue) {
                qDebug() << objectName() << "rollColl clone";
                clone();
                m_cloneDue = false;
            } else {
                qDebug() << objectName() << "rollColl pull";
                pull();
            }
            return true;
        }
        // Taken off before the push because queueFile may append while the request waits. The copy
        // on disk stays until the server has accepted the file.
        const QueuedFile file = m_files.takeFirst();
        if (pushFile(file.object)) {
            failures = 0;
            // The path is empty for a file that could not be written to disk and lives in memory
            // only.
            if (!file.path.isEmpty() && !QFile::remove(file.path))
                qCritical() << objectName() << "Poslat fajl nije obrisan iz reda" << file.path;
            continue;
        }
        // Kept for a later try, behind the others so one refused file
        // does not hold them all back.
        m_files.append(file);
        if (++failures > maxFailures)
            return false;
    }
}

// ------------------------------------------------------------ time

void AccessSync::getTime()
{
    onTime(postRequest(initRequest()));
}

// A failed request arrives as an empty object and leaves the clock alone. A "time" without "utc"
// reads as 0, which setClock rejects.
void AccessSync::onTime(QJsonObject response)
{
    if (!response.contains(QStringLiteral("time")))
        return;
    setClock(qint64(response.value(QStringLiteral("time")).toObject().value(QStringLiteral("utc")).toInt()));
}

// Sets the program's own Clock first and then, if a command is configured, the system clock. A
// failing command is only reported; the program's Clock keeps the new time.
void AccessSync::setClock(qint64 utc)
{
    if (utc < earliestServerTime) {
        setLastError(tr("Neispravno vrijeme servera: %1").arg(utc));
        qCritical().noquote() << objectName() << lastError();
        return;
    }
    Clock::instance()->setBootTime(Clock::Sync, utc);
    if (m_clockCommand.isEmpty())
        return;
    // Fixed arguments, no shell: the server's number is the only variable part.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // For utc 1700000000 the arguments are date, -s and @1700000000. As date is itself an
    // argument, m_clockCommand has to be a program that runs the command it is given.
    process.start(m_clockCommand, {QStringLiteral("date"), QStringLiteral("-s"), QStringLiteral("@") + QString::number(utc)});
    const bool ok = process.waitForStarted(clockCommandWaitMs) && process.waitForFinished(clockCommandWaitMs)
                    && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok) {
        // A command that outlasted its wait is killed, so it does not set the clock at some later
        // moment to a time that is then stale.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(1000);
        }
        setLastError(tr("Sistemski sat nije podesen: %1").arg(process.errorString()));
        qCritical().noquote() << objectName() << lastError();
    }
}

// ------------------------------------------------------------ master data

int AccessSync::version()
{
    // One number covers all three tables: highest versions of 40, 42 and 37 give 42. With three
    // empty models it is 0, the same as clone sends.
    return qMax(highestVersion(SubjectModel::instance()),
                qMax(highestVersion(CardModel::instance()), highestVersion(SubjectGraphModel::instance())));
}

// Version 0 asks without regard to what is held here, and the reply goes to onClone, which
// replaces tables instead of merging rows.
void AccessSync::clone()
{
    QJsonObject request = initRequest();
    request.insert(QStringLiteral("version"), 0);
    onClone(postRequest(request));
}

// Each table stands alone: one missing from the reply keeps its rows, and commit errors in one are
// logged without stopping the next. An empty object from a failed request therefore changes
// nothing.
void AccessSync::onClone(QJsonObject response)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // An empty array removes every row it replaces; only a reply that says
    // it is the complete set may do that.
    const bool complete = response.value(QStringLiteral("complete")).toBool(false);
    // Tells whether a table may be loaded and fills the array. A missing key says no, and so does
    // an empty array unless the reply is marked complete; with the mark, the empty array is loaded
    // and clears the table.
    const auto table = [this, &response, complete](const char *key, QJsonArray *array) {
        const QString name = QLatin1String(key);
        if (!response.contains(name))
            return false;
        *array = response.value(name).toArray();
        if (array->isEmpty() && !complete) {
            qWarning() << objectName() << "Prazan niz" << name << "bez oznake 'complete', tabela ostaje";
            return false;
        }
        return true;
    };
    QJsonArray array;
    if (table("subject", &array)) {
        SubjectModel *model = SubjectModel::instance();
        model->loadJson(array, true);
        if (model->commitErrors != 0)
            qCritical() << objectName() << "Broj Gresaka prlikom sinhronizacije subjekata " << model->commitErrors;
    }
    if (table("card", &array)) {
        CardModel *model = CardModel::instance();
        model->loadJson(array, true);
        if (model->commitErrors != 0)
            qCritical() << objectName() << model->commitErrors;
    }
    if (table("subject_graph", &array)) {
        SubjectGraphModel *model = SubjectGraphModel::instance();
        model->loadJson(array, true);
        if (model->commitErrors != 0)
            qCritical() << objectName() << "Broj Gresaka prlikom sinhronizacije veza subjekata " << model->commitErrors;
    }
    // Whole seconds, rounded down: 2900 ms is logged as 2.
    qDebug() << objectName() << "Clone process time:" << elapsed.elapsed() / 1000;
}

void AccessSync::pull()
{
    QJsonObject request = initRequest();
    request.insert(QStringLiteral("version"), version());
    onPull(postRequest(request));
}

// Sends one card along with the current version and treats the reply as a pull, so rows the server
// returns with it are stored the same way.
void AccessSync::pushCard(Card *c)
{
    if (!c) {
        setLastError(tr("Nema kartice za slanje"));
        qCritical().noquote() << objectName() << lastError();
        return;
    }
    QJsonObject request = initRequest();
    request.insert(QStringLiteral("version"), version());
    request.insert(QStringLiteral("card"), c->toJson());
    onPull(postRequest(request));
}

namespace {
// Pulled rows: each one is written over the model's own row when the model
// holds one (found by `held`), otherwise it is a new row, added to the
// model (by `add`) once it is stored; a row that cannot be stored is left
// out of the model.
template<typename T, typename Held, typename Add>
void storePulled(const QJsonArray &rows, Held held, Add add, const QString &logName, const char *failure)
{
    for (const QJsonValue &element : rows) {
        const QJsonObject object = element.toObject();
        T *row = held(object);
        // Decides who owns the row. A known one belongs to the model and must survive a failed
        // save; a new one is owned here until add takes it, so a failed save has to delete it.
        const bool known = row != nullptr;
        if (!known)
            row = new T;
        row->fromJson(object);
        if (row->dbSave()) {
            if (!known)
                add(row);
        } else {
            qCritical() << logName << failure << row->lastError();
            if (!known)
                delete row;
        }
    }
}
} // namespace

// Takes the replies of both pull and pushCard. Unlike onClone it goes row by row and drops none
// that the reply leaves out; a missing key reads as an empty array and stores nothing.
void AccessSync::onPull(QJsonObject response)
{
    QElapsedTimer elapsed;
    elapsed.start();
    SubjectModel *subjects = SubjectModel::instance();
    storePulled<Subject>(
        response.value(QStringLiteral("subject")).toArray(),
        [subjects](const QJsonObject &o) {
            return static_cast<Subject *>(subjects->rowsById.value(o.value(QStringLiteral("id")).toInt()));
        },
        [subjects](Subject *row) { subjects->addRow(row); }, objectName(),
        "Subjekat nije sacuvan i nije dodat u model");
    CardModel *cards = CardModel::instance();
    storePulled<Card>(
        response.value(QStringLiteral("card")).toArray(),
        [cards](const QJsonObject &o) {
            // Cards are matched by code and type together, whereas subjects and graph rows are
            // matched by id.
            return cards->findCard(o.value(QStringLiteral("code")).toString(), o.value(QStringLiteral("type")).toString());
        },
        [cards](Card *card) { cards->addCard(card, false); }, objectName(),
        "Kartica nije sacuvana i nije dodata u model");
    SubjectGraphModel *graph = SubjectGraphModel::instance();
    storePulled<SubjectGraph>(
        response.value(QStringLiteral("subject_graph")).toArray(),
        [graph](const QJsonObject &o) {
            return static_cast<SubjectGraph *>(graph->rowsById.value(o.value(QStringLiteral("id")).toInt()));
        },
        [graph](SubjectGraph *row) { graph->addRow(row); }, objectName(),
        "Veza subjekata nije sacuvana i nije dodata u model");
    qDebug() << objectName() << "Pull process time:" << elapsed.elapsed() / 1000;
}

// ------------------------------------------------------------ uploads

int AccessSync::pushAccess(Access *a)
{
    if (!a)
        return 0;
    // The caller must keep the event alive until this returns, because it is written to after the
    // wait in postRequest.
    const int id = a->id();
    // A push of the same event from a nested call would send it twice.
    if (m_pushing.contains(id)) {
        qWarning() << objectName() << "Dogadjaj" << id << "se vec salje";
        return 0;
    }
    QJsonObject access = a->toJson();
    // The picture is found by name alone: event 57 has 57.jpg in the image folder. An id of 0 or
    // less is not looked up.
    const QString picture = imageFolder() + QLatin1Char('/') + QString::number(id) + QStringLiteral(".jpg");
    const bool hasPicture = id > 0 && QFile::exists(picture);
    if (hasPicture) {
        QFile file(picture);
        const bool opened = file.open(QIODevice::ReadOnly);
        qDebug() << objectName() << "Open File " << picture << (opened ? "true" : "false");
        access.insert(QStringLiteral("image"), QString::fromLatin1(opened ? file.readAll().toBase64() : QByteArray()));
        // The local path travels with the image, and the server has to send back exactly this text
        // before deleteSent removes the file.
        access.insert(QStringLiteral("filename"), picture);
    }
    QJsonObject request = initRequest();
    request.insert(QStringLiteral("access"), access);
    m_pushing.insert(id);
    const QJsonObject response = postRequest(request);
    // Released before the reply is judged, so that an event whose push failed can be pushed again.
    m_pushing.remove(id);

    // Returns 0, the value callers read as not synced, so each check below can report and leave in
    // one step.
    const auto fail = [this](const QString &text) {
        setLastError(text);
        qCritical().noquote() << objectName() << text;
        return 0;
    };
    if (response.isEmpty())
        return fail(QStringLiteral("Greska sinhronizacije, odgovor prazan"));
    if (!response.contains(QStringLiteral("access")))
        return fail(QStringLiteral("Greska sinhronizacije, u odgovoru nema 'access'"));
    const QJsonObject answer = response.value(QStringLiteral("access")).toObject();
    if (!answer.contains(QStringLiteral("remote_id")))
        return fail(QStringLiteral("Greska sinronizacije, objekat 'access' ne sadrzi 'remote_id'"));
    const int remote = answer.value(QStringLiteral("remote_id")).toInt();
    if (remote <= 0)
        return fail(QStringLiteral("Greska sinronizacije, 'remote_id' <= 0, sinhronizacija nije uspjela"));

    a->setRemoteId(remote);
    // The picture goes only after the remote id is stored. If the save fails the event stays
    // unsynced here, and a later push needs the picture again.
    if (a->dbSave()) {
        qDebug() << objectName() << "Zapis 'access' id: " << id << " Uspjesno sacuvan i sinhronizovan";
        if (answer.contains(QStringLiteral("filename")))
            deleteSent(hasPicture ? picture : QString(), answer.value(QStringLiteral("filename")).toString());
    } else {
        qDebug() << objectName() << "Zapis 'access' id: " << id << " sinhronizovan id: " << remote
                 << " , ali nije uspjesno saccuvan";
    }
    // Also returned when the save failed, since the server did take the event. runRollCall notices
    // that case when the same id comes up twice in a row.
    return remote;
}

void AccessSync::deleteSent(const QString &sent, const QString &named)
{
    // The server confirms what it received; it never chooses what is deleted here.
    if (sent.isEmpty() || named != sent) {
        setLastError(tr("Server trazi brisanje fajla koji nije poslat: %1").arg(named));
        qCritical().noquote() << objectName() << lastError();
        return;
    }
    const bool removed = QFile::remove(sent);
    qDebug() << objectName() << "Brisanje sinhronizovanog fajla " << (removed ? "true" : "false");
}

// Only reports whether the server accepted the file; removing it from the queue and from disk is
// left to runRollCall.
bool AccessSync::pushFile(QJsonObject file)
{
    QJsonObject request = initRequest();
    request.insert(QStringLiteral("file"), file);
    const QJsonObject response = postRequest(request);
    if (response.isEmpty()) {
        setLastError(QStringLiteral("Greska sinhronizacije, odgovor prazan"));
        qCritical() << objectName() << lastError();
        return false;
    }
    if (!response.contains(QStringLiteral("file"))) {
        setLastError(QStringLiteral("Greska sinhronizacije, u odgovoru nema 'success'"));
        qCritical() << objectName() << lastError();
        return false;
    }
    const QJsonObject answer = response.value(QStringLiteral("file")).toObject();
    // Only a JSON true counts. A missing member, a number or a string falls back to false and the
    // file is kept.
    if (!answer.value(QStringLiteral("success")).toBool(false)) {
        setLastError(QStringLiteral("Greska sinronizacije, upload nije uspješan ")
                     + QString::fromUtf8(QJsonDocument(response).toJson(QJsonDocument::Compact)));
        qCritical().noquote() << objectName() << lastError();
        return false;
    }
    qDebug() << objectName() << "Fajl: " << answer.value(QStringLiteral("name")).toString()
             << " Uspjesno sacuvan i sinhronizovan";
    return true;
}

// ------------------------------------------------------------ file queue

bool AccessSync::queueFile(QJsonObject file)
{
    QDir().mkpath(queueFolder());
    // Names sort in arrival order and never meet an earlier one.
    QString path;
    // A first file queued at 1700000000000 ms is named 1700000000000-000001.json. Zero padding
    // makes the order by name match the order by number, and the serial keeps files of the same
    // millisecond apart.
    do {
        path = QStringLiteral("%1/%2-%3.json")
                   .arg(queueFolder())
                   .arg(QDateTime::currentMSecsSinceEpoch(), 13, 10, QLatin1Char('0'))
                   .arg(++m_queueSerial, 6, 10, QLatin1Char('0'));
    } while (QFile::exists(path));
    // QSaveFile puts the file under its final name only at commit, so a write cut short leaves no
    // half file for loadQueue to find.
    QSaveFile out(path);
    const bool written = out.open(QIODevice::WriteOnly) && out.write(QJsonDocument(file).toJson(QJsonDocument::Compact)) >= 0
                         && out.commit();
    // Queued even if writing failed, with an empty path as the mark. Such a file is still sent by
    // a later roll call but is lost if the program ends first.
    m_files.append({written ? path : QString(), file});
    if (!written) {
        setLastError(tr("Fajl %1 nije upisan u red za slanje, ostaje samo u memoriji")
                         .arg(file.value(QStringLiteral("name")).toString()));
        qCritical().noquote() << objectName() << lastError();
    }
    // Tells whether the file will survive a restart, not whether it was sent.
    return written;
}

// Rebuilds the queue in name order, which is the order of arrival. A file that cannot be opened or
// does not hold a JSON object is logged and left on disk, and the rest still load.
void AccessSync::loadQueue()
{
    const QDir folder(queueFolder());
    for (const QString &name : folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        const QString path = folder.filePath(name);
        QFile in(path);
        QJsonParseError error;
        const QJsonDocument document = in.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(in.readAll(), &error)
                                                                     : QJsonDocument();
        if (!document.isObject()) {
            qCritical() << objectName() << "Fajl u redu za slanje nije ispravan, ostaje" << path;
            continue;
        }
        m_files.append({path, document.object()});
    }
    if (!m_files.isEmpty())
        qInfo() << objectName() << "Fajlova u redu za slanje:" << m_files.size();
}
