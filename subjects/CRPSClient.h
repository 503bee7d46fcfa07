#pragma once

#include "PublicSubjectRegisterClient.h"

class QNetworkReply;

// Looks a company up in the Montenegrin central register of business
// entities (SOAP 1.1 operation PretraziRegistar) and answers the first
// record found.
class CRPSClient : public PublicSubjectRegisterClient
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit CRPSClient(QObject *parent = nullptr);

    static const QString defaultServiceUrl;
    // Fixed by the register's published service contract.
    static const QString targetNamespace;
    static const QString dataContractNamespace;
    static const QString soapAction;

public slots:
    void replyFinished(QNetworkReply *reply);

protected slots:
    void getSubjectInfo(QString pib) override;
};
