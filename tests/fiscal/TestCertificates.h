#pragma once

#include <QString>
#include <QTemporaryDir>

// Signing certificates made by openssl for one test run: an RSA key with
// its self-signed certificate in several PKCS#12 forms, a second unrelated
// key, an elliptic-curve key, and a TLS certificate for 127.0.0.1.
class TestCertificates
{
public:
    // Pass phrase of the protected files (not ASCII on purpose).
    static QString password();

    bool make();
    QString error() const { return m_error; }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // key.pem / cert.pem and their PKCS#12 files:
    //   plain.p12      without pass phrase
    //   protected.p12  with password()
    //   legacy.p12     with password(), in the old RC2/3DES form
    //   chain.p12      without pass phrase, with a CA certificate beside
    //   certonly.p12   the certificate without its key
    // other.p12 (other-key.pem, other-cert.pem): a second RSA holder;
    // ec.p12: an elliptic-curve key; server.pem / server.key: TLS for 127.0.0.1.

private:
    bool openssl(const QStringList &arguments);

    QTemporaryDir m_dir;
    QString m_error;
};
