#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

// The installation's display name, server address and unique id, kept in
// "config.json" in the working directory. Empty settings are filled from
// the machine when the file is written.
class JsonConfig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString uuid READ uuid WRITE setUuid NOTIFY uuidChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

public:
    explicit JsonConfig(QObject *parent = nullptr);

    QString url() const { return m_url; }
    QString uuid() const { return m_uuid; }
    QString name() const { return m_name; }

    static QString fileName();
    static QString defaultUrl();
    static const int restartExitCode = 4325145;

signals:
    void urlChanged(QString url);
    void uuidChanged(QString uuid);
    void nameChanged(QString name);

public slots:
    void setUrl(QString url);
    void setUuid(QString uuid);
    void setName(QString name);
    QJsonObject config();
    void saveConfig();
    void loadConfig();
    void restart();

private:
    QString m_url;
    QString m_uuid;
    QString m_name;
};
