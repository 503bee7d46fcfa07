/*
 * Runs the openssl command to create keys and self-signed certificates in a temporary folder, then
 * packs them into PKCS#12 files. make() has to succeed before the files behind path() can be used;
 * on failure error() holds the failed command and its output. The files vanish with the object.
 */
#include "TestCertificates.h"

#include "TestEnv.h"

#include <QStringList>

QString TestCertificates::password()
{
    // The č takes two bytes in UTF-8, so the literal is decoded as UTF-8.
    return QString::fromUtf8("Tajna-č 42");
}

bool TestCertificates::openssl(const QStringList &arguments)
{
    // Starts as a failure, so a run that sets no exit code is not taken for a success.
    int exitCode = -1;
    const QByteArray out = TestEnv::run(QStringLiteral("openssl"), arguments, QByteArray(), &exitCode);
    if (exitCode != 0) {
        m_error = QStringLiteral("openssl ") + arguments.join(' ') + QStringLiteral(" failed: ") + QString::fromUtf8(out);
        return false;
    }
    return true;
}

bool TestCertificates::make()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // openssl reads what follows "pass:" as the pass phrase itself; "pass:" alone means an empty
    // one.
    const QString pass = QStringLiteral("pass:") + password();
    // The key list follows -newkey directly, so it can be "rsa:2048" or "ec" with its curve
    // option. -nodes leaves the key file unencrypted, which lets the export step read it without a
    // pass phrase.
    const auto selfSigned = [this](const QStringList &key, const QString &keyFile, const QString &certFile,
                                   const QString &subject, const QStringList &extra = {}) {
        return openssl(QStringList{"req", "-x509", "-newkey"} + key
                       + QStringList{"-nodes", "-keyout", path(keyFile), "-out", path(certFile), "-days", "3",
                                     "-subj", subject}
                       + extra);
    };
    const auto export12 = [this](const QString &file, const QStringList &arguments) {
        return openssl(QStringList{"pkcs12", "-export", "-out", path(file)} + arguments);
    };
    // The chain stops at the first failure, leaving its text in m_error. Keys and certificates
    // come first because the exports read them. The server certificate names its address as a
    // subjectAltName, where TLS clients look for it. The certificate added to chain.p12 did not
    // sign cert.pem.
    return selfSigned({"rsa:2048"}, "key.pem", "cert.pem", "/CN=Test Prodavac/O=Test d.o.o./C=ME")
        && selfSigned({"rsa:2048"}, "other-key.pem", "other-cert.pem", "/CN=Drugi Prodavac/C=ME")
        && selfSigned({"ec", "-pkeyopt", "ec_paramgen_curve:P-256"}, "ec-key.pem", "ec-cert.pem", "/CN=EC/C=ME")
        && selfSigned({"rsa:2048"}, "server.key", "server.pem", "/CN=127.0.0.1",
                      {"-addext", "subjectAltName=IP:127.0.0.1"})
        && export12("plain.p12", {"-inkey", path("key.pem"), "-in", path("cert.pem"), "-passout", "pass:"})
        && export12("protected.p12", {"-inkey", path("key.pem"), "-in", path("cert.pem"), "-passout", pass})
        && export12("legacy.p12", {"-legacy", "-inkey", path("key.pem"), "-in", path("cert.pem"), "-passout", pass})
        && export12("chain.p12", {"-inkey", path("key.pem"), "-in", path("cert.pem"), "-certfile",
                                  path("other-cert.pem"), "-passout", "pass:"})
        && export12("certonly.p12", {"-nokeys", "-in", path("cert.pem"), "-passout", "pass:"})
        && export12("other.p12", {"-inkey", path("other-key.pem"), "-in", path("other-cert.pem"), "-passout", "pass:"})
        && export12("ec.p12", {"-inkey", path("ec-key.pem"), "-in", path("ec-cert.pem"), "-passout", "pass:"});
}
