/*
 * Runs openssl once to write a key and a certificate into the object's temporary directory, then
 * loads the certificate; if either step fails, it stays null and isValid() returns false.
 */
#include "SelfSignedCertificate.h"

#include "TestEnv.h"

#include <QList>

SelfSignedCertificate::SelfSignedCertificate()
{
    int exitCode = -1;
    TestEnv::run("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                             "-keyout", keyPath(), "-out", certificatePath(),
                             "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
                 QByteArray(), &exitCode);
    if (exitCode != 0)
        return;
    const QList<QSslCertificate> loaded = QSslCertificate::fromPath(certificatePath());
    if (!loaded.isEmpty())
        m_certificate = loaded.first();
}
