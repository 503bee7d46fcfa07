#pragma once

#include "Cipher.h"

struct evp_pkey_st;
struct x509_st;

// The certificate holder over a PKCS#12 file read with OpenSSL; signs with
// RSA-SHA256 (PKCS#1 v1.5). The file is read lazily, on the first call that
// needs the key, because the configuration sets the path and the pass phrase
// after the component is created. Once a key is loaded it stays for the life
// of the holder.
class OpenSSLCipher : public Cipher
{
    Q_OBJECT
    Q_PROPERTY(QString certificate READ certificate WRITE setCertificate NOTIFY certificateChanged)

public:
    Q_INVOKABLE explicit OpenSSLCipher(QObject *parent = nullptr);
    ~OpenSSLCipher() override;

    QString certificate() const { return m_certificate; }
    bool hasPrivateKey() const override { return m_key != nullptr; }

    // A certificate file is never this large; a bigger one is refused unread.
    static constexpr qint64 maxFileSize = 1024 * 1024;

signals:
    void certificateChanged(QString certificate);

public slots:
    QByteArray signMessage(QByteArray msg) override;
    bool isValid() override;
    void setCertificate(QString certificate);

private:
    bool loadKey();
    bool crossCheck(x509_st *certificate, const QList<QByteArray> &chain);

    QString m_certificate;
    evp_pkey_st *m_key = nullptr;
};
