#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QTimer;
class WebReader;

// Keeps a login to the Montenegrin public business register's web site
// alive: reads the index page every five minutes, and posts the stored login
// form again whenever a response shows the site sent it to a page about the
// login session. The web client carries the site's cookies between requests.
class RegistarLogin : public QObject
{
    Q_OBJECT

public:
    RegistarLogin(QString loginData, QObject *parent = nullptr);

    // The register's web site (scheme and host) the two pages are read from.
    QString siteUrl() const { return m_siteUrl; }
    void setSiteUrl(const QString &siteUrl) { m_siteUrl = siteUrl; }

    static constexpr int pollInterval = 300000;
    static const QString defaultSiteUrl;

public slots:
    void login();
    void index();
    void readResponse(QByteArray data, QString url);

private:
    QByteArray m_loginData;
    WebReader *m_reader = nullptr;
    QTimer *m_timer = nullptr;
    QString m_siteUrl = defaultSiteUrl;
};
