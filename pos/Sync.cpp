#include "Sync.h"

#include "Clock.h"
#include "Job.h"
#include "JsonWebToken.h"
#include "LogMask.h"
#include "QueryMembers.h"
#include "ServerReplyCheck.h"
#include "Updater.h"
#include "User.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>

namespace {

// Set once when the program ends; never cleared.
std::atomic<bool> exchangesAbandoned{false};


Sync *s_instance = nullptr;

} // namespace

Sync::Sync(QObject *parent)
    : Port(parent)
{
    setObjectName(QStringLiteral("Sync"));
}

Sync::~Sync()
{
    if (s_instance == this)
        s_instance = nullptr;
}

Sync *Sync::instance()
{
    static QMutex creation;
    QMutexLocker lock(&creation);
    if (!s_instance) {
        qDebug() << "Sync object created in thread " << QThread::currentThread();
        s_instance = new Sync;
        // Pool jobs may ask first; the transport lives with the program.
        if (QCoreApplication::instance())
            s_instance->moveToThread(QCoreApplication::instance()->thread());
    }
    return s_instance;
}

// ---------------------------------------------------------------- settings

QString Sync::url() const
{
    QMutexLocker lock(&m_mutex);
    return m_url;
}

QString Sync::remoteId() const
{
    QMutexLocker lock(&m_mutex);
    return m_remoteId;
}

QString Sync::token() const
{
    QMutexLocker lock(&m_mutex);
    return m_token;
}

int Sync::timeout() const
{
    QMutexLocker lock(&m_mutex);
    return m_timeout;
}

void Sync::setUrl(QString url)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_url == url)
            return;
        m_url = url;
    }
    emit urlChanged(url);
}

void Sync::setRemoteId(QString id)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_remoteId == id)
            return;
        m_remoteId = id;
    }
    emit remoteIdChanged(id);
}

void Sync::setToken(QString token)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_token == token)
            return;
        m_token = token;
    }
    emit tokenChanged(token);
}

void Sync::setTimeout(int timeout)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_timeout == timeout)
            return;
        m_timeout = timeout;
    }
    emit timeoutChanged(timeout);
}

qint64 Sync::maxReplySize() const
{
    QMutexLocker lock(&m_mutex);
    return m_maxReplySize;
}

void Sync::setMaxReplySize(qint64 maxReplySize)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_maxReplySize == maxReplySize)
            return;
        m_maxReplySize = maxReplySize;
    }
    emit maxReplySizeChanged(maxReplySize);
}

void Sync::login(QString user, QString pass)
{
    User *current = User::current();
    if (current->id() != 0)
        return;
    current->setUsername(user);
    current->setPassword(pass);
}

// ---------------------------------------------------------------- envelope

QJsonObject Sync::jsonObjectInit()
{
    QJsonObject o;
    User *user = User::current();
    if (user->id() != 0)
        o.insert(QStringLiteral("login"), user->toJson());
    else
        setLastError(tr("Nije pronadjen korisnik koji vrsi sinhronizaciju (smjena)"));
    if (Updater::hasInstance())
        o.insert(QStringLiteral("device"), Updater::instance()->jsonObjectInit());
    QueryMembers::insert(&o, url());
    o.insert(QStringLiteral("time"), Clock::instance()->toJsonObject());
    return o;
}

QByteArray Sync::authorization()
{
    const QString bearer = token();
    if (!bearer.isEmpty())
        return QByteArrayLiteral("Bearer ") + bearer.toLatin1();
    User *user = User::current();
    JsonWebToken jwt;
    jwt.setAlgorithm(QStringLiteral("HS256"));
    jwt.setSecret(user->username());
    if (user->id() != 0) {
        jwt.appendClaim(QStringLiteral("uid"), QString::number(user->id()));
        jwt.appendClaim(QStringLiteral("pwh"), user->passwordHash());
    } else {
        jwt.appendClaim(QStringLiteral("unm"), user->username());
        jwt.appendClaim(QStringLiteral("pwd"), user->password());
    }
    const QString device = remoteId();
    if (!device.isEmpty())
        jwt.appendClaim(QStringLiteral("did"), device);
    return QByteArrayLiteral("Bearer ") + jwt.token().toLatin1();
}

// ---------------------------------------------------------------- exchange

QByteArray Sync::post(const QByteArray &body)
{
    const QString address = url();
    // The exchange's own progress; the command that asked for it (a user's
    // pull, a timed push) has a job of its own to show or not.
    auto *job = new Job(QStringLiteral("Sync request\n") + address, Job::Background);
    setActive(3);

    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(address, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", authorization());
    // The request carries the user's password hash or password: the log
    // gets it masked.
    qDebug().noquote() << "Request: " << address << "\n" << LogMask::body(body);

    QNetworkReply *reply = manager.post(request, body);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    bool tooLarge = false;
    const qint64 limit = maxReplySize();
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop lives in the calling thread: progress is handled there, while
    // the job is still alive. A reply announced or grown beyond the limit
    // is given up at once.
    connect(reply, &QNetworkReply::downloadProgress, &loop, [this, job, reply, limit, &tooLarge](qint64 received, qint64 total) {
        job->setTotal(int(total));
        job->setCompleted(int(received));
        qDebug() << objectName() << "Download progress " << received << "/" << total;
        if (!tooLarge && (received > limit || total > limit)) {
            tooLarge = true;
            reply->abort();
        }
    });
    connect(&timer, &QTimer::timeout, &loop, [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    // Once the program is ending an exchange still under way is given up,
    // instead of holding the exit for the whole time-out.
    QTimer closing;
    closing.setInterval(100);
    connect(&closing, &QTimer::timeout, &loop, [reply] {
        if (exchangesAbandoned.load())
            reply->abort();
    });

    if (reply->error() != QNetworkReply::NoError || reply->isFinished()) {
        qCritical() << objectName() << "Reply finished before event loop";
    } else {
        qDebug() << objectName() << "waiting response...";
        timer.start(timeout());
        closing.start();
        loop.exec();
        timer.stop();
        closing.stop();
    }
    setActive(0);

    QByteArray result;
    if (tooLarge) {
        setIsOpen(false);
        setLastError(tr("Odgovor servera je veći od %1 bajtova, odbačen").arg(limit));
    } else if (timedOut || reply->error() != QNetworkReply::NoError) {
        setIsOpen(false);
        const QString text = timedOut ? tr("Server nije odgovorio u roku od %1 ms").arg(timeout()) : reply->errorString();
        setLastError(tr("NetworkError: %1").arg(text));
        if (reply->error() == QNetworkReply::AuthenticationRequiredError)
            qCritical() << objectName() << "Unauthorized";
    } else {
        result = reply->readAll();
        qDebug().noquote() << "Response: " << LogMask::body(result.left(1000));
    }
    delete reply;
    job->releaseWhenFinished();
    job->finish();
    return result;
}

void Sync::abandonExchanges()
{
    exchangesAbandoned.store(true);
}

bool Sync::isAbandoned()
{
    return exchangesAbandoned.load();
}

QJsonObject Sync::request(const QJsonObject &request)
{
    const QByteArray reply = post(QJsonDocument(request).toJson());
    if (reply.isEmpty())
        return QJsonObject();
    QJsonObject object;
    QString problem;
    // A proxy's error page, a truncated or a non-object answer is no reply.
    if (!ServerReplyCheck::parse(reply, &object, &problem)) {
        setIsOpen(false);
        setLastError(problem);
        qDebug() << objectName() << "Json dokument\r\n" << reply.left(1000);
        return QJsonObject();
    }
    if (object.contains(QStringLiteral("error"))) {
        // A refusal without a text is still a refusal: callers look at
        // lastError to tell success from failure.
        const QJsonValue error = object.value(QStringLiteral("error"));
        QString text = error.toObject().value(QStringLiteral("text")).toString();
        if (text.isEmpty())
            text = tr("Server je odbio zahtjev: %1")
                       .arg(QString::fromUtf8(QJsonDocument(QJsonObject{{"error", error}}).toJson(QJsonDocument::Compact)));
        setLastError(text);
    }
    return object;
}

void Sync::selectDevice()
{
    QJsonObject o = jsonObjectInit();
    o.insert(QStringLiteral("command"), QStringLiteral("select"));
    request(o);
}

// ---------------------------------------------------------------- port

qint64 Sync::write(const QByteArray &data)
{
    emit sent(data);
    const QByteArray reply = post(data);
    read(reply);
    return reply.isEmpty() ? 0 : data.size();
}

void Sync::read(const QByteArray &data)
{
    emit received(data);
}

void Sync::open()
{
    setIsOpen(true);
}

void Sync::close()
{
    setIsOpen(false);
}
