/*
 * Holds the package address, announces it only when it really changes, and answers an update
 * request with a critical log line.
 */
#include "UpdaterAPK.h"

#include <QDebug>

UpdaterAPK::UpdaterAPK(QObject *parent)
    : Object(parent)
    , m_url(QString::fromLatin1(defaultUrl))
{
}

void UpdaterAPK::setUrl(const QString &url)
{
    if (m_url == url)
        return;
    m_url = url;
    emit urlChanged(m_url);
}

void UpdaterAPK::update()
{
    qCritical() << objectName() << "Updater apk možete koristiti samo na android operativnom sistemu";
}
