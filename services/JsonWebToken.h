#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>

// A JSON web token signed with HMAC (HS256, HS384, HS512). The central
// server expects every part in standard Base64 with padding (not base64url)
// and the JSON members sorted by key, so the token text is built that way.
class JsonWebToken
{
public:
    JsonWebToken();
    JsonWebToken(const JsonWebToken &other) = default;
    JsonWebToken &operator=(const JsonWebToken &other) = default;
    ~JsonWebToken() = default;

    QJsonDocument header() const { return m_header; }
    bool setHeader(const QJsonDocument &document);
    QString headerText(QJsonDocument::JsonFormat format = QJsonDocument::Compact) const;
    bool setHeaderText(const QString &text);

    QJsonDocument payload() const { return m_payload; }
    bool setPayload(const QJsonDocument &document);
    QString payloadText(QJsonDocument::JsonFormat format = QJsonDocument::Compact) const;
    bool setPayloadText(const QString &text);

    void appendClaim(const QString &name, const QString &value);
    void removeClaim(const QString &name);

    QString secret() const { return m_secret; }
    bool setSecret(const QString &key);
    void generateSecret();
    int secretLength() const { return m_secretLength; }
    void setSecretLength(int length);
    QString secretAlphabet() const { return m_secretAlphabet; }
    void setSecretAlphabet(const QString &alphabet);

    QString algorithm() const { return m_algorithm; }
    bool setAlgorithm(const QString &name);
    static bool isSupportedAlgorithm(const QString &name);
    static QStringList supportedAlgorithms();

    QByteArray signature();
    QByteArray signatureText();
    QString token();
    bool setToken(const QString &text);
    bool verify() const;

    static JsonWebToken fromToken(const QString &text, const QString &key);

private:
    static QByteArray decodeBase64(const QByteArray &encoded);
    static bool parseObject(const QString &text, QJsonDocument *document);

    QJsonDocument m_header;
    QJsonDocument m_payload;
    QByteArray m_signature;
    QString m_secret;
    QString m_algorithm;
    qint32 m_secretLength = 10;
    QString m_secretAlphabet;
    QByteArray m_signingInput;
    // The encoded header and payload of the last token read, as received,
    // with the values they parsed to: verify() checks the MAC over that text.
    QByteArray m_receivedInput;
    QJsonDocument m_receivedHeader;
    QJsonDocument m_receivedPayload;
};
