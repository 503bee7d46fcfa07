/*
 * Registers the first holder constructed as the process-wide one. The QPointer turns null when
 * that holder is destroyed, and the next one constructed then takes its place.
 */
#include "Cipher.h"

QPointer<Cipher> Cipher::s_instance;

Cipher::Cipher(QObject *parent)
    : Object(parent)
{
    if (!s_instance)
        s_instance = this;
}

Cipher::~Cipher() = default;

Cipher *Cipher::instance()
{
    return s_instance.data();
}

void Cipher::setPublicCertificate(QByteArray publicCertificate)
{
    if (m_publicCertificate == publicCertificate)
        return;
    m_publicCertificate = publicCertificate;
    emit publicCertificateChanged(publicCertificate);
}

void Cipher::setPassword(QString password)
{
    if (m_password == password)
        return;
    m_password = password;
    emit passwordChanged(password);
}
