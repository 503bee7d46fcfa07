#pragma once

#include <QDateTime>
#include <QString>

// What the Montenegrin tax authority's e-fiscalization service is and
// speaks: its addresses, namespaces, operations and the text forms of the
// values it is sent. SOAP 1.1 requests with enveloped XML signatures are
// posted to the service address; invoices are checked at the verification
// page's service.
class EFIService
{
public:
    // The authority's test service and verification page: installations
    // set their production addresses.
    static const char *const defaultServiceUrl;
    static const char *const defaultVerifyUrl;

    static const char *const schemaNamespace;
    static const char *const envelopeNamespace;

    // Algorithms of the enveloped signature.
    static const char *const exclusiveCanonicalization;
    static const char *const rsaSha256;
    static const char *const envelopedSignature;
    static const char *const sha256;

    // The one date-time form of everything signed for or sent to the service:
    // ISO 8601 without milliseconds, with the UTC offset fixed into it
    // ("Z" at offset 0). An invalid date-time gives an empty text.
    static QString dtString(const QDateTime &dt);

    // An amount with a point, no grouping, a leading minus and the given
    // number of decimals; the last decimal is rounded with halves towards
    // plus infinity, like every cent in the program.
    static QString amountText(double value, int decimals);

    // The verification service: the verification page without its fragment,
    // followed by "/api/verifyInvoice".
    static QString verificationServiceUrl(const QString &verifyUrl);
};
