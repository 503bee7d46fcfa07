#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The tax authority's e-fiscalization service imitated by efi_service.py on
// 127.0.0.1: it checks every request's enveloped signature with xmlsec1
// against the trusted certificate and answers a code or a fault. Each
// received request and the outcome of its checks can be read back.
class EfiServiceImitation
{
public:
    EfiServiceImitation(const QString &trustedCertificate, const QString &tlsCertificate = QString(),
                        const QString &tlsKey = QString());
    ~EfiServiceImitation();
    EfiServiceImitation(const EfiServiceImitation &) = delete;
    EfiServiceImitation &operator=(const EfiServiceImitation &) = delete;

    bool start();
    QString error() const { return m_error; }
    // The service address, "/fs-v1" on the imitation's port.
    QString url() const;

    // The answer to the next requests, as efi_service.py describes.
    void setMode(const QJsonObject &mode);
    // Lets the answer held by the mode's "hold" go.
    void release();

    int requestCount() const;
    QJsonObject record(int number) const;
    QByteArray body(int number) const;
    QJsonObject lastRecord() const { return record(requestCount()); }
    QByteArray lastBody() const { return body(requestCount()); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_trusted;
    QString m_tlsCertificate;
    QString m_tlsKey;
    int m_port = 0;
    QString m_error;
};
