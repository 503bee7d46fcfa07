#pragma once

#include "Port.h"

// Posts every write as a JSON request to the URL in `address` and hands
// the answer on as `received`.
class HTTPPort : public Port
{
    Q_OBJECT
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY tokenChanged)

public:
    explicit HTTPPort(QObject *parent = nullptr);

    QString token() const { return m_token; }
    void setToken(const QString &token);

    // An answer larger than this is cut off and counts as a failed request.
    static constexpr qint64 maxAnswer = 32 * 1024 * 1024;

signals:
    void tokenChanged();

public slots:
    qint64 write(const QByteArray &data) override;
    void read(const QByteArray &data) override;
    void open() override;
    void close() override;

private:
    QByteArray post(const QByteArray &data);

    QString m_token;
};
