#pragma once

#include "EFISettings.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

#include <memory>

// The older e-fiscalization client: builds a cash register's registration
// request in a SOAP envelope and signs it with placeholder values, but holds
// no key, sends nothing and reads no reply. Kept beside EFIClient for the
// requests it builds; no configuration creates it.
//
// Its key and certificate are read from the files named in the settings
// file ("efi/clientKeyFile", "efi/clientCertificateFile"), never from the
// program, and dropped after reading: the client signs with placeholders.
class FiscalClient : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString endpoint READ endpoint WRITE setEndpoint NOTIFY endpointChanged)

public:
    explicit FiscalClient(QObject *parent = nullptr);
    ~FiscalClient() override;

    QString endpoint() const { return m_endpoint; }

    static QString defaultEndpoint();
    static QString defaultKeyFile();
    static QString defaultCertificateFile();

    // The codes of the registration request (business unit, seller, software
    // and maintainer); the settings of the installation.
    EFISettings settings() const { return m_settings; }
    void setSettings(const EFISettings &settings) { m_settings = settings; }

    // The request document and element being built, and the HTTP request
    // prepared by sendRequest().
    QDomDocument *document() const { return m_document.get(); }
    QDomElement request() const { return m_request; }
    QNetworkRequest preparedRequest() const { return m_prepared; }

signals:
    void endpointChanged(QString endpoint);

public slots:
    void registerTCR();
    QDomElement tcrRequest();
    void signRequest();
    QString c14n(QDomElement *element);
    void startDocument();
    void appendHeader(QString subsequent = QString());
    void setEndpoint(QString endpoint);
    void skipEnvelope();
    void envelopeDocument();
    void createRequest(QString name);
    void sendRequest();
    void loadPEMFile(QString file, QString password);
    void loadPEM(QByteArray data, QString password);
    void loadP12File(QString file, QString password);
    void loadP12(QByteArray data, QString password);
    QByteArray signMessage(QByteArray data);

private:
    // Reads a key or certificate file whole; empty when missing (logged).
    QByteArray readKeyFile(const QString &file);
    bool hasDocument(const char *operation) const;

    std::unique_ptr<QDomDocument> m_document;
    QDomElement m_request;
    QString m_soapAction;
    QString m_endpoint;
    EFISettings m_settings;
    QNetworkRequest m_prepared;
};
