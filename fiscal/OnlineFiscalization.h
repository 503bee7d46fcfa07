#pragma once

#include <QJsonObject>

// What the online fiscalization adapter has carried out for an invoice or a
// cash deposit given in the online service's field names: the result it
// sends back as "result". The adapter's requests and answers do not depend
// on how the work is done.
class OnlineFiscalization
{
public:
    virtual ~OnlineFiscalization();

    virtual QJsonObject fiscalizeInvoice(const QJsonObject &invoice) = 0;
    virtual QJsonObject fiscalizeDeposit(const QJsonObject &deposit) = 0;
};
