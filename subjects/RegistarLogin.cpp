/*
 * Polls a web site on a timer and logs in again when a reply's address calls for it. The timer
 * calls index; both of the reader's signals lead to readResponse, which looks only at the address
 * and calls login on a match. The login data is turned into UTF-8 bytes once and posted unchanged
 * each time.
 */
#include "RegistarLogin.h"

#include "WebReader.h"

#include <QDebug>
#include <QNetworkReply>
#include <QTimer>

const QString RegistarLogin::defaultSiteUrl = QStringLiteral("http://www.crps.me");

RegistarLogin::RegistarLogin(QString loginData, QObject *parent)
    : QObject(parent)
    , m_loginData(loginData.toUtf8())
    , m_reader(new WebReader(this))
    , m_timer(new QTimer(this))
{
    m_reader->setObjectName(QStringLiteral("RegistarLogin"));
    connect(m_reader, &WebReader::received, this, &RegistarLogin::readResponse);
    // A plain web client announces replies only as such: hand each one on
    // with its body and the address it finally came from.
    connect(m_reader, &WebReader::replyFinished, this, [this](QNetworkReply *reply) {
        const QByteArray body = reply->readAll();
        const QString url = reply->url().toString();
        reply->deleteLater();
        readResponse(body, url);
    });
    connect(m_timer, &QTimer::timeout, this, &RegistarLogin::index);
    m_timer->setInterval(pollInterval);
    // The first poll comes one full interval after construction, not at once.
    m_timer->start();
}

void RegistarLogin::login()
{
    qWarning().noquote() << m_reader->objectName() << "-> login";
    // The site address is joined at each request, so a change counts from the next one. It must
    // not end in a slash, as the path brings its own.
    m_reader->post(m_siteUrl + QStringLiteral("/montenegro/asp/logon.asp"), m_loginData);
}

void RegistarLogin::index()
{
    qWarning().noquote() << m_reader->objectName() << "-> index";
    m_reader->get(m_siteUrl + QStringLiteral("/montenegro/index.asp"));
}

void RegistarLogin::readResponse(QByteArray data, QString url)
{
    Q_UNUSED(data)
    qWarning().noquote() << m_reader->objectName() << "<- response" << url;
    if (url.contains(QLatin1String("Session")))
        login();
}
