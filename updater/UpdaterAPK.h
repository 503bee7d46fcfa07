#pragma once

#include "Object.h"

// Holds the address of the Android package and offers its update. The
// package can only be installed on Android; elsewhere, as in this build,
// the update just says so. Not a creatable class: no installation names it.
class UpdaterAPK : public Object
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)

public:
    Q_INVOKABLE explicit UpdaterAPK(QObject *parent = nullptr);

    static constexpr const char *defaultUrl = "http://pelkari.me/update.apk";

    QString url() const { return m_url; }
    void setUrl(const QString &url);

signals:
    void urlChanged(QString);

public slots:
    void update();

private:
    QString m_url;
};
