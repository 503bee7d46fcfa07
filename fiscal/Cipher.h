#pragma once

#include "Object.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

// Holder of the seller's signing certificate and private key. The
// Montenegrin fiscalizer signs the invoice's signature line and every
// request to the tax authority through the one process-wide holder.
//
// The private key never leaves the holder: it is neither a property nor
// returned by any call, so other components and the inspector cannot read
// it; they can only ask whether one is loaded.
class Cipher : public Object
{
    Q_OBJECT
    Q_PROPERTY(QByteArray publicCertificate READ publicCertificate WRITE setPublicCertificate NOTIFY publicCertificateChanged)
    // Pass phrase of the certificate file. Its default is the pass phrase
    // certificates of existing installations were issued with; an
    // installation sets its own. The loader and the inspector treat it as a
    // secret by its name.
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)

public:
    explicit Cipher(QObject *parent = nullptr);
    ~Cipher() override;

    // The first holder constructed; null when there is none (or it is gone).
    static Cipher *instance();

    // DER encoding of the signing certificate, filled when the key is loaded.
    QByteArray publicCertificate() const { return m_publicCertificate; }
    QString password() const { return m_password; }

    // True once a private key has been taken from the certificate file.
    virtual bool hasPrivateKey() const = 0;

signals:
    void publicCertificateChanged(QByteArray publicCertificate);
    void passwordChanged(QString password);

public slots:
    // Raw signature bytes of msg; empty when the holder cannot sign.
    virtual QByteArray signMessage(QByteArray msg) = 0;
    virtual bool isValid() = 0;
    void setPublicCertificate(QByteArray publicCertificate);
    void setPassword(QString password);

private:
    static QPointer<Cipher> s_instance;

    QByteArray m_publicCertificate;
    QString m_password = QStringLiteral("480917");
};
