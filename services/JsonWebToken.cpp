/*
 * Builds, reads and checks HMAC-signed JSON tokens. Going out, signature() encodes the header and
 * payload documents, keeps the joined text in m_signingInput and computes the MAC over it, and
 * token() appends that MAC to the same text. Coming in, setToken() tries the parts on a scratch
 * object and then stores the parsed values beside the text as received. verify() works from that
 * text while the values are unchanged, and from a fresh encoding otherwise. The secret is not
 * carried by a token and is set separately.
 */
#include "JsonWebToken.h"

#include <QJsonObject>
#include <QJsonParseError>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace {

const char *const defaultAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Falls back to SHA-256 for any other name. Only supported names get into m_algorithm, so for this
// class the fallback means HS256.
QCryptographicHash::Algorithm hashOf(const QString &algorithm)
{
    if (algorithm == QLatin1String("HS384"))
        return QCryptographicHash::Sha384;
    if (algorithm == QLatin1String("HS512"))
        return QCryptographicHash::Sha512;
    return QCryptographicHash::Sha256;
}

// QJsonDocument's compact writer already sorts object members by key.
QByteArray encodedPart(const QJsonDocument &document)
{
    return document.toJson(QJsonDocument::Compact).toBase64();
}

// Equal length and bytes, looked at in full whatever differs first, so the
// time taken says nothing about where a forged signature goes wrong.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // The length of a MAC follows from the algorithm alone (32 bytes for HS256, 64 for HS512), so
    // leaving early here tells nothing about its bytes. The loop needs equal sizes to index b.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

} // namespace

JsonWebToken::JsonWebToken()
    : m_secretAlphabet(QString::fromLatin1(defaultAlphabet))
{
    // Sets m_header and m_algorithm together; the payload starts as an empty object that claims
    // can be added to.
    setAlgorithm(QStringLiteral("HS256"));
    m_payload = QJsonDocument::fromJson("{}");
}

bool JsonWebToken::setHeader(const QJsonDocument &document)
{
    if (document.isNull() || !document.isObject())
        return false;
    // A missing "alg", or one that is not a string, reads as an empty text and is refused below.
    const QString alg = document.object().value(QStringLiteral("alg")).toString();
    if (!isSupportedAlgorithm(alg))
        return false;
    // These two change together: signature() picks its hash by m_algorithm, while the reader of
    // the token goes by the header's "alg".
    m_header = document;
    m_algorithm = alg;
    return true;
}

QString JsonWebToken::headerText(QJsonDocument::JsonFormat format) const
{
    return QString::fromUtf8(m_header.toJson(format));
}

bool JsonWebToken::setHeaderText(const QString &text)
{
    QJsonDocument document;
    if (!parseObject(text, &document))
        return false;
    // Valid JSON is not enough: setHeader() still refuses an array or an unsupported "alg".
    return setHeader(document);
}

bool JsonWebToken::setPayload(const QJsonDocument &document)
{
    if (document.isNull() || !document.isObject())
        return false;
    m_payload = document;
    return true;
}

QString JsonWebToken::payloadText(QJsonDocument::JsonFormat format) const
{
    return QString::fromUtf8(m_payload.toJson(format));
}

bool JsonWebToken::setPayloadText(const QString &text)
{
    QJsonDocument document;
    if (!parseObject(text, &document))
        return false;
    return setPayload(document);
}

void JsonWebToken::appendClaim(const QString &name, const QString &value)
{
    // object() returns a copy, so the changed claims have to be put back as a new document. An
    // existing claim of that name is replaced, and the value is stored as a JSON string: "5" stays
    // text, not a number.
    QJsonObject claims = m_payload.object();
    claims.insert(name, value);
    m_payload = QJsonDocument(claims);
}

void JsonWebToken::removeClaim(const QString &name)
{
    QJsonObject claims = m_payload.object();
    claims.remove(name);
    m_payload = QJsonDocument(claims);
}

bool JsonWebToken::setSecret(const QString &key)
{
    if (key.isEmpty())
        return false;
    m_secret = key;
    return true;
}

void JsonWebToken::generateSecret()
{
    // Without letters to draw from there is no key to make; keep the old one.
    if (m_secretAlphabet.isEmpty())
        return;
    QRandomGenerator *random = QRandomGenerator::system();
    // bounded() draws from 0 up to letters - 1, which are the valid positions in the alphabet. A
    // letter listed twice is drawn twice as often.
    const quint32 letters = quint32(m_secretAlphabet.size());
    QString key;
    key.reserve(m_secretLength);
    for (int i = 0; i < m_secretLength; ++i)
        key.append(m_secretAlphabet.at(int(random->bounded(letters))));
    m_secret = key;
}

void JsonWebToken::setSecretLength(int length)
{
    // A length outside 0 to 1000000 is ignored without notice and the previous one stays.
    if (length < 0 || length > 1000000)
        return;
    m_secretLength = length;
}

void JsonWebToken::setSecretAlphabet(const QString &alphabet)
{
    // Only a null string is refused. An empty one is stored, and generateSecret() then leaves the
    // secret as it is.
    if (alphabet.isNull())
        return;
    m_secretAlphabet = alphabet;
}

bool JsonWebToken::setAlgorithm(const QString &name)
{
    if (!isSupportedAlgorithm(name))
        return false;
    m_algorithm = name;
    // Replaces the whole header, so other members set earlier through setHeader() are lost.
    m_header = QJsonDocument::fromJson(QStringLiteral("{\"typ\":\"JWT\",\"alg\":\"%1\"}").arg(name).toUtf8());
    return true;
}

bool JsonWebToken::isSupportedAlgorithm(const QString &name)
{
    return supportedAlgorithms().contains(name);
}

QStringList JsonWebToken::supportedAlgorithms()
{
    return {QStringLiteral("HS256"), QStringLiteral("HS384"), QStringLiteral("HS512")};
}

QByteArray JsonWebToken::signature()
{
    // Kept as a member because token() must send exactly the text that was signed.
    m_signingInput = encodedPart(m_header) + '.' + encodedPart(m_payload);
    m_signature = QMessageAuthenticationCode::hash(m_signingInput, m_secret.toUtf8(), hashOf(m_algorithm));
    return m_signature;
}

QByteArray JsonWebToken::signatureText()
{
    return signature().toBase64();
}

QString JsonWebToken::token()
{
    // Has to run before m_signingInput is read, since signature() fills it. Within one expression
    // the order of the two would not be certain.
    const QByteArray encodedSignature = signatureText();
    return QString::fromLatin1(m_signingInput + '.' + encodedSignature);
}

bool JsonWebToken::setToken(const QString &text)
{
    // Empty parts count: "a.b." gives three parts with an empty signature, while "a.b" gives two
    // and is refused.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return false;

    // Parsing into a scratch token leaves this one untouched when the text is refused.
    JsonWebToken scratch;
    bool encoded = false;
    {
        const QByteArray headerBytes = decodeBase64(parts.at(0).toUtf8());
        const QByteArray payloadBytes = decodeBase64(parts.at(1).toUtf8());
        encoded = scratch.setHeaderText(QString::fromUtf8(headerBytes.constData()))
                  && scratch.setPayloadText(QString::fromUtf8(payloadBytes.constData()));
    }
    if (!encoded) {
        // The second attempt takes header and payload as plain JSON. It starts from a new token
        // because the first may already have stored a header before its payload failed.
        scratch = JsonWebToken();
        if (!scratch.setHeaderText(parts.at(0)) || !scratch.setPayloadText(parts.at(1)))
            return false;
    }

    // Both texts come from documents the scratch token accepted, so they pass again here; this
    // also sets m_algorithm from the received header.
    setHeaderText(scratch.headerText());
    setPayloadText(scratch.payloadText());
    m_signature = encoded ? decodeBase64(parts.at(2).toUtf8()) : parts.at(2).toUtf8();
    m_signingInput.clear();
    // What the issuer signed is the text it sent, not what our JSON writer
    // makes of the parsed values: member order and escapes may differ.
    m_receivedInput = encoded ? (parts.at(0) + QLatin1Char('.') + parts.at(1)).toUtf8() : QByteArray();
    // Copied after the setters have run, so verify() finds them equal until a header or claim is
    // changed.
    m_receivedHeader = m_header;
    m_receivedPayload = m_payload;
    return true;
}

bool JsonWebToken::verify() const
{
    // The received text counts only while header and payload still are
    // what it said; a changed claim is checked as this token now stands.
    if (!m_receivedInput.isEmpty() && m_header == m_receivedHeader && m_payload == m_receivedPayload) {
        const QByteArray mac = QMessageAuthenticationCode::hash(m_receivedInput, m_secret.toUtf8(), hashOf(m_algorithm));
        return sameBytes(mac, m_signature);
    }
    // signature() overwrites m_signature, so it runs on a copy and the stored signature remains to
    // compare with.
    JsonWebToken copy(*this);
    return sameBytes(copy.signature(), m_signature);
}

JsonWebToken JsonWebToken::fromToken(const QString &text, const QString &key)
{
    JsonWebToken token;
    token.setToken(text);
    if (!key.isEmpty())
        token.setSecret(key);
    return token;
}

// Standard alphabet only; anything else (padding, "-", "_", blanks) is
// skipped, and bits that do not make a whole byte are dropped.
QByteArray JsonWebToken::decodeBase64(const QByteArray &encoded)
{
    QByteArray out;
    out.reserve(encoded.size() * 3 / 4);
    quint32 buffer = 0;
    int bits = 0;
    for (char c : encoded) {
        int value;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        else
            continue;
        // Each letter adds six bits, and a byte leaves as soon as eight are there. For "TW" the
        // values 19 and 22 give 19 * 64 + 22 = 1238 in 12 bits; shifted right by 4 that is 77, the
        // byte "M", and 4 bits wait for the next letter. Bits already used stay above and are
        // masked off.
        buffer = (buffer << 6) | quint32(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.append(char((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

bool JsonWebToken::parseObject(const QString &text, QJsonDocument *document)
{
    QJsonParseError error;
    *document = QJsonDocument::fromJson(text.toUtf8(), &error);
    return error.error == QJsonParseError::NoError && !document->isNull();
}
