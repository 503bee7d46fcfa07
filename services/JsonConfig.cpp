/*
 * Moves three settings between memory and a JSON file. Loading creates a missing file first and
 * then reads it back, so generated defaults reach the members the same way as stored values. The
 * setters signal only real changes, so loading an unchanged file is silent.
 */
#include "JsonConfig.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSysInfo>
#include <QUuid>

JsonConfig::JsonConfig(QObject *parent)
    : QObject(parent)
{
}

QString JsonConfig::fileName()
{
    return QStringLiteral("config.json");
}

// The central server of a site normally answers on the local network under
// this name; the installer replaces it with the real address.
QString JsonConfig::defaultUrl()
{
    return QStringLiteral("ws://server.local:4483");
}

void JsonConfig::setUrl(QString url)
{
    if (m_url == url)
        return;
    m_url = url;
    emit urlChanged(m_url);
}

void JsonConfig::setUuid(QString uuid)
{
    if (m_uuid == uuid)
        return;
    m_uuid = uuid;
    emit uuidChanged(m_uuid);
}

void JsonConfig::setName(QString name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged(m_name);
}

// Fills the gaps in the returned object only; the members stay empty until loadConfig() reads the
// written file.
QJsonObject JsonConfig::config()
{
    QJsonObject object;
    object.insert(QStringLiteral("name"), m_name.isEmpty() ? QSysInfo::machineHostName() : m_name);
    object.insert(QStringLiteral("url"), m_url.isEmpty() ? defaultUrl() : m_url);
    QString id = m_uuid;
    // The id is tried in order: the one held, the machine's own, a random one. Without the first
    // two, each call makes a different random id, so it becomes stable only by being saved and
    // loaded.
    if (id.isEmpty()) {
        const QByteArray machineId = QSysInfo::machineUniqueId();
        // Reading through the plain pointer stops at the first zero byte.
        id = QString::fromUtf8(machineId.constData());
    }
    if (id.isEmpty())
        id = QUuid::createUuid().toString();
    object.insert(QStringLiteral("uuid"), id);
    return object;
}

void JsonConfig::saveConfig()
{
    const QJsonDocument document(config());
    QFile file(fileName());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCritical() << objectName() << "Greska cuvanja config.json";
        return;
    }
    if (file.write(document.toJson(QJsonDocument::Indented)) < 0)
        qCritical() << objectName() << "Greska cuvanja config.json" << file.errorString();
    file.close();
}

void JsonConfig::loadConfig()
{
    // On a first start this writes the defaults. If that fails, the open below fails too and the
    // held values stay.
    if (!QFile::exists(fileName()))
        saveConfig();
    QFile file(fileName());
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << objectName() << "Greska otvaranja config.json";
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (error.error != QJsonParseError::NoError) {
        // A damaged file must not wipe the settings already held.
        qCritical() << objectName() << "Greska citanja config.json" << error.errorString() << error.offset;
        return;
    }
    // A key that is missing or not a string gives an empty text, which replaces the held value: a
    // file with only "name" empties url and uuid, and config() fills them at the next save.
    const QJsonObject object = document.object();
    setUrl(object.value(QStringLiteral("url")).toString());
    setUuid(object.value(QStringLiteral("uuid")).toString());
    setName(object.value(QStringLiteral("name")).toString());
}

void JsonConfig::restart()
{
    // Only ends the event loop with this code; starting again is up to whoever receives it from
    // exec().
    QCoreApplication::exit(restartExitCode);
}
