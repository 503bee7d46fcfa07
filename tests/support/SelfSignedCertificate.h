#pragma once

#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>

// A throw-away certificate and key for 127.0.0.1, made by openssl, for
// test servers that speak TLS.
class SelfSignedCertificate
{
public:
    SelfSignedCertificate();
    bool isValid() const { return !m_certificate.isNull(); }
    QString certificatePath() const { return m_dir.filePath("cert.pem"); }
    QString keyPath() const { return m_dir.filePath("key.pem"); }
    QSslCertificate certificate() const { return m_certificate; }

private:
    QTemporaryDir m_dir;
    QSslCertificate m_certificate;
};
