#include "OpenSSLCipher.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslKey>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

namespace {

QString trCipher(const char *text)
{
    return QCoreApplication::translate("OpenSSLCipher", text);
}

QByteArray derOfCertificate(X509 *certificate)
{
    unsigned char *buffer = nullptr;
    const int length = i2d_X509(certificate, &buffer);
    if (length <= 0)
        return QByteArray();
    QByteArray der(reinterpret_cast<const char *>(buffer), length);
    OPENSSL_free(buffer);
    return der;
}

// DER of the private key; the caller wipes it after use.
QByteArray derOfKey(EVP_PKEY *key)
{
    unsigned char *buffer = nullptr;
    const int length = i2d_PrivateKey(key, &buffer);
    if (length <= 0)
        return QByteArray();
    QByteArray der(reinterpret_cast<const char *>(buffer), length);
    OPENSSL_clear_free(buffer, length);
    return der;
}

void wipe(QByteArray &secret)
{
    if (!secret.isEmpty())
        OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
}

// Older certificate files protect their contents with ciphers (RC2, 40-bit
// RC4) that OpenSSL 3 keeps in its legacy provider. They are unwrapped in a
// library context of their own, so the legacy algorithms never become
// available to the rest of the process (TLS included).
OSSL_LIB_CTX *legacyContext()
{
    static OSSL_LIB_CTX *context = [] {
        OSSL_LIB_CTX *c = OSSL_LIB_CTX_new();
        if (c && (!OSSL_PROVIDER_load(c, "legacy") || !OSSL_PROVIDER_load(c, "default"))) {
            OSSL_LIB_CTX_free(c);
            c = nullptr;
        }
        return c;
    }();
    return context;
}

// What one PKCS#12 file gave: the key, its certificate and the CA chain.
struct Contents
{
    EVP_PKEY *key = nullptr;
    X509 *certificate = nullptr;
    STACK_OF(X509) *chain = nullptr;

    ~Contents() { clear(); }
    void clear()
    {
        EVP_PKEY_free(key);
        X509_free(certificate);
        sk_X509_pop_free(chain, X509_free);
        key = nullptr;
        certificate = nullptr;
        chain = nullptr;
    }
};

// The spelled-out order of attempts: without a pass phrase first (files
// exported without one open even when a password is configured), then with
// the configured one when the first attempt gave nothing at all.
void parse(PKCS12 *p12, const QByteArray &password, Contents &out)
{
    PKCS12_parse(p12, nullptr, &out.key, &out.certificate, &out.chain);
    if (!out.key && !out.certificate && !password.isEmpty()) {
        out.clear();
        PKCS12_parse(p12, password.constData(), &out.key, &out.certificate, &out.chain);
    }
}

// Moves a key or certificate made in the legacy context into the default
// one by way of its DER, so signing never touches the legacy context.
void moveToDefaultContext(Contents &contents)
{
    if (contents.key) {
        QByteArray der = derOfKey(contents.key);
        const unsigned char *p = reinterpret_cast<const unsigned char *>(der.constData());
        EVP_PKEY *key = d2i_AutoPrivateKey(nullptr, &p, der.size());
        wipe(der);
        EVP_PKEY_free(contents.key);
        contents.key = key;
    }
    if (contents.certificate) {
        const QByteArray der = derOfCertificate(contents.certificate);
        const unsigned char *p = reinterpret_cast<const unsigned char *>(der.constData());
        X509 *certificate = d2i_X509(nullptr, &p, der.size());
        X509_free(contents.certificate);
        contents.certificate = certificate;
    }
}

} // namespace

OpenSSLCipher::OpenSSLCipher(QObject *parent)
    : Cipher(parent)
    , m_certificate(QStringLiteral("./data/fiscal/certificate.pfx"))
{
}

OpenSSLCipher::~OpenSSLCipher()
{
    EVP_PKEY_free(m_key);
}

void OpenSSLCipher::setCertificate(QString certificate)
{
    if (m_certificate == certificate)
        return;
    m_certificate = certificate;
    emit certificateChanged(certificate);
}

bool OpenSSLCipher::isValid()
{
    if (m_key)
        return true;
    return loadKey();
}

bool OpenSSLCipher::loadKey()
{
    const QString path = m_certificate;
    const QFileInfo info(path);
    if (!info.isFile()) {
        setLastError(trCipher("Nije pronadjen fajl ") + path);
        return false;
    }
    if (info.size() > maxFileSize) {
        setLastError(trCipher("Fajl sertifikata je prevelik: ") + path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setLastError(trCipher("Fajl sertifikata se ne moze procitati: ") + path);
        return false;
    }
    const QByteArray data = file.read(maxFileSize + 1);
    file.close();

    BIO *bio = BIO_new_mem_buf(data.constData(), data.size());
    PKCS12 *p12 = bio ? d2i_PKCS12_bio(bio, nullptr) : nullptr;
    BIO_free(bio);
    if (!p12) {
        ERR_clear_error();
        setLastError(trCipher("Fajl sertifikata nije u PKCS#12 obliku: ") + path);
        return false;
    }

    QByteArray password = this->password().toUtf8();
    Contents contents;
    parse(p12, password, contents);
    if (!contents.key && !contents.certificate) {
        // Nothing could be unwrapped: an older file, or a wrong pass phrase.
        if (OSSL_LIB_CTX *legacy = legacyContext()) {
            OSSL_LIB_CTX *previous = OSSL_LIB_CTX_set0_default(legacy);
            contents.clear();
            parse(p12, password, contents);
            moveToDefaultContext(contents);
            OSSL_LIB_CTX_set0_default(previous);
        }
    }
    wipe(password);
    PKCS12_free(p12);
    ERR_clear_error();

    // The service verifies RSA-SHA256 only; another kind of key could never
    // sign an accepted request.
    const bool usable = contents.key && contents.certificate
        && EVP_PKEY_get_base_id(contents.key) == EVP_PKEY_RSA
        && X509_check_private_key(contents.certificate, contents.key) == 1;
    if (!usable) {
        ERR_clear_error();
        setLastError(trCipher("Greska ucitavanja sertifikata"));
        return false;
    }

    QList<QByteArray> chain;
    for (int i = 0; i < sk_X509_num(contents.chain); ++i)
        chain << derOfCertificate(sk_X509_value(contents.chain, i));

    m_key = contents.key;
    contents.key = nullptr;
    setLastError(QString());
    setPublicCertificate(derOfCertificate(contents.certificate));
    qDebug().noquote() << "Crt: " + QString::fromLatin1(publicCertificate().toBase64());
    return crossCheck(contents.certificate, chain);
}

// Qt's TLS types must accept what was read too: a key or certificate they
// reject is reported as not valid for this call.
bool OpenSSLCipher::crossCheck(x509_st *certificate, const QList<QByteArray> &chain)
{
    QByteArray keyDer = derOfKey(m_key);
    const QSslKey key(keyDer, QSsl::Rsa, QSsl::Der, QSsl::PrivateKey);
    wipe(keyDer);

    QList<QSslCertificate> certificates;
    certificates << QSslCertificate(derOfCertificate(certificate), QSsl::Der);
    if (!chain.isEmpty()) {
        qDebug().noquote() << objectName() << "Broj Sertifikata " << chain.size();
        for (const QByteArray &der : chain) {
            certificates << QSslCertificate(der, QSsl::Der);
            qDebug().noquote() << "Crt: " + QString::fromLatin1(der.toBase64());
        }
    }
    if (key.isNull())
        return false;
    for (const QSslCertificate &c : qAsConst(certificates)) {
        if (c.isNull())
            return false;
    }
    return true;
}

QByteArray OpenSSLCipher::signMessage(QByteArray msg)
{
    if (!isValid() || !m_key)
        return QByteArray();

    QByteArray signature;
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    size_t length = 0;
    const char *failure = nullptr;
    if (!context || EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, m_key) <= 0) {
        failure = "signMessage error digestSgitnInit";
    } else if (EVP_DigestSignUpdate(context, msg.constData(), size_t(msg.size())) <= 0) {
        failure = "signMessage error digestSgitnUpdate";
    } else if (EVP_DigestSignFinal(context, nullptr, &length) <= 0) {
        failure = "signMessage error digestSgitnFinal";
    } else {
        signature.resize(int(length));
        if (EVP_DigestSignFinal(context, reinterpret_cast<unsigned char *>(signature.data()), &length) <= 0) {
            failure = "signMessage error digestSgitnFinal2";
            signature.clear();
        } else {
            signature.resize(int(length));
        }
    }
    EVP_MD_CTX_free(context);
    if (failure) {
        ERR_clear_error();
        setLastError(QString::fromLatin1(failure));
        return QByteArray();
    }
    return signature;
}
