/*
 * Carries JSON requests to the server and turns the answers into objects, with failures reported
 * through lastError. Both request() forms serialise the object, pass it to the matching post(),
 * which runs a SyncExchange, and hand the bytes to replyObject(). The exchange reads the address,
 * limits and authorization() from here when it starts. Settings are shared between threads under
 * m_mutex, while the Port side sends and receives raw bytes without looking into the reply.
 */
#include "Sync.h"

#include "Clock.h"
#include "JsonWebToken.h"
#include "QueryMembers.h"
#include "ServerReplyCheck.h"
#include "SyncExchange.h"
#include "Updater.h"
#include "User.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QThread>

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
        // The move below has to be made by the creating thread, because a QObject can be pushed to
        // another thread only from the one it lives in.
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
    // Emitted after the lock is released: a directly connected slot may call url(), which takes
    // the same non-recursive mutex and would deadlock. The other setters follow this pattern.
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
        // An exchange copies the limit when it starts, so a change made meanwhile applies from the
        // next one.
        m_maxReplySize = maxReplySize;
    }
    emit maxReplySizeChanged(maxReplySize);
}

void Sync::login(QString user, QString pass)
{
    // Sends nothing; it fills in the credentials that authorization() uses, and leaves a user who
    // already has an id untouched.
    User *current = User::current();
    if (current->id() != 0)
        return;
    current->setUsername(user);
    current->setPassword(pass);
}

// ---------------------------------------------------------------- envelope

QJsonObject Sync::jsonObjectInit()
{
    // Without a user the envelope is still returned, lacking "login" and with the reason in
    // lastError. The device part is added only if an Updater already exists, so that none is
    // created here.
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
    // A configured token is sent as it stands; the claims below are built only while it is empty.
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
    // Answered in a loop of the calling thread (a pool thread's too).
    SyncExchange exchange(this, body);
    QEventLoop loop;
    connect(&exchange, &SyncExchange::finished, &loop, &QEventLoop::quit);
    exchange.start();
    // start() may finish the exchange before it returns. The quit() would then have come before
    // exec() and had no effect, leaving the loop waiting for a signal already sent.
    if (!exchange.isFinished())
        loop.exec();
    return exchange.result();
}

void Sync::post(const QByteArray &body, QObject *context, const std::function<void(QByteArray)> &done)
{
    // The context becomes the parent, so deleting it deletes the exchange; it must live in the
    // calling thread.
    auto *exchange = new SyncExchange(this, body, context);
    // Connected before start(), which may finish at once, so `done` can run before this call
    // returns. The deletion is deferred, which keeps result() readable after deleteLater().
    connect(exchange, &SyncExchange::finished, exchange, [exchange, done] {
        exchange->deleteLater();
        done(exchange->result());
    });
    exchange->start();
}

void Sync::abandonExchanges()
{
    // Only raises the flag; a running exchange polls it every 100 ms from its own thread's event
    // loop and aborts itself.
    exchangesAbandoned.store(true);
}

bool Sync::isAbandoned()
{
    return exchangesAbandoned.load();
}

QJsonObject Sync::request(const QJsonObject &request)
{
    return replyObject(post(QJsonDocument(request).toJson()));
}

void Sync::request(const QJsonObject &request, QObject *context, const std::function<void(QJsonObject)> &done)
{
    post(QJsonDocument(request).toJson(), context, [this, done](const QByteArray &reply) { done(replyObject(reply)); });
}

QJsonObject Sync::replyObject(const QByteArray &reply)
{
    // A failed exchange gives no bytes and has already set lastError; parsing them would replace
    // that reason with a JSON error.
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
        // {"error":{"text":"X"}} reports X, while {"error":5} reports the general text followed by
        // that JSON. The object is returned either way, so a non-empty result does not mean
        // success.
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
    // The reply is dropped, so the outcome shows only in lastError.
    QJsonObject o = jsonObjectInit();
    o.insert(QStringLiteral("command"), QStringLiteral("select"));
    request(o);
}

// ---------------------------------------------------------------- port

qint64 Sync::write(const QByteArray &data)
{
    // Listeners get the request before the wait and the reply after it, even an empty one. The
    // result is all or nothing: 120 bytes written return 120 when any reply came, otherwise 0.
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
    // Only the state changes; connections are made by the exchanges themselves, and a failed one
    // sets it back to closed.
    setIsOpen(true);
}

void Sync::close()
{
    setIsOpen(false);
}
