#include "SyncExchange.h"

#include "Job.h"
#include "LogMask.h"
#include "Sync.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

SyncExchange::SyncExchange(Sync *sync, const QByteArray &body, QObject *parent)
    : QObject(parent)
    , m_sync(sync)
    , m_body(body)
{
    m_deadline.setSingleShot(true);
    m_closing.setInterval(100);
}

SyncExchange::~SyncExchange()
{
    // Given up unanswered (its caller went): the job ends with it.
    if (m_job && !m_finished) {
        m_job->releaseWhenFinished();
        m_job->finish();
    }
}

void SyncExchange::start()
{
    const QString address = m_sync->url();
    // The exchange's own progress; the command that asked for it (a user's
    // pull, a timed push, a sale's fiscalization) has a job of its own to
    // show or not.
    m_job = new Job(QStringLiteral("Sync request\n") + address, Job::Background);
    m_sync->setActive(3);

    m_manager = new QNetworkAccessManager(this);
    QNetworkRequest request(QUrl(address, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", m_sync->authorization());
    // The request carries the user's password hash or password: the log
    // gets it masked.
    qDebug().noquote() << "Request: " << address << "\n" << LogMask::body(m_body);

    m_reply = m_manager->post(request, m_body);
    m_limit = m_sync->maxReplySize();
    // A reply announced or grown beyond the limit is given up at once.
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        m_job->setTotal(int(total));
        m_job->setCompleted(int(received));
        qDebug() << m_sync->objectName() << "Download progress " << received << "/" << total;
        if (!m_tooLarge && (received > m_limit || total > m_limit)) {
            m_tooLarge = true;
            m_reply->abort();
        }
    });
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        m_reply->abort();
    });
    // Once the program is ending an exchange still under way is given up,
    // instead of holding the exit for the whole time-out.
    connect(&m_closing, &QTimer::timeout, this, [this] {
        if (Sync::isAbandoned())
            m_reply->abort();
    });
    if (m_reply->error() != QNetworkReply::NoError || m_reply->isFinished()) {
        qCritical() << m_sync->objectName() << "Reply finished before event loop";
        end();
        return;
    }
    qDebug() << m_sync->objectName() << "waiting response...";
    connect(m_reply, &QNetworkReply::finished, this, &SyncExchange::end);
    m_deadline.start(m_sync->timeout());
    m_closing.start();
}

void SyncExchange::end()
{
    if (m_finished)
        return;
    m_deadline.stop();
    m_closing.stop();
    m_sync->setActive(0);
    if (m_tooLarge) {
        m_sync->setIsOpen(false);
        m_sync->setLastError(Sync::tr("Odgovor servera je veći od %1 bajtova, odbačen").arg(m_limit));
    } else if (m_timedOut || m_reply->error() != QNetworkReply::NoError) {
        m_sync->setIsOpen(false);
        const QString text =
            m_timedOut ? Sync::tr("Server nije odgovorio u roku od %1 ms").arg(m_sync->timeout()) : m_reply->errorString();
        m_sync->setLastError(Sync::tr("NetworkError: %1").arg(text));
        if (m_reply->error() == QNetworkReply::AuthenticationRequiredError)
            qCritical() << m_sync->objectName() << "Unauthorized";
    } else {
        m_result = m_reply->readAll();
        qDebug().noquote() << "Response: " << LogMask::body(m_result.left(1000));
    }
    // Ended from its own signal.
    m_reply->deleteLater();
    m_finished = true;
    m_job->releaseWhenFinished();
    m_job->finish();
    emit finished();
}
