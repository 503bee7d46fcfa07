#pragma once

#include "PublicSubjectRegisterClient.h"

class QNetworkReply;

// Looks a company up in the Serbian central bank's company-account register
// (SOAP 1.2 operation GetCompanyAccount, account in a SOAP header) and
// answers the first company data found.
class NBSClient : public PublicSubjectRegisterClient
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit NBSClient(QObject *parent = nullptr);

    static const QString defaultServiceUrl;
    // Fixed by the bank's published service contract.
    static const QString serviceNamespace;

public slots:
    void replyFinished(QNetworkReply *reply);

protected slots:
    void getSubjectInfo(QString pib) override;
};
