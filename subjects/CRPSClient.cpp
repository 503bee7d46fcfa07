/*
 * Builds one SOAP request per search, posts it through a network manager created for that search,
 * and turns the reply into the base class's result map. Control goes from the base's search to
 * getSubjectInfo and comes back from the event loop into replyFinished. There either readReply, on
 * failure, or complete ends the search, and releaseReply frees both network objects on either
 * path.
 */
#include "CRPSClient.h"

#include <QDomDocument>
#include <QDomElement>
#include <QNetworkAccessManager>
#include <QNetworkReply>

const QString CRPSClient::defaultServiceUrl =
    QStringLiteral("http://crps.tax.gov.me:8115/ServiceCrpsRegistar_noMBR.svc?singleWsdl");
const QString CRPSClient::targetNamespace = QStringLiteral("http://tempuri.org/");
const QString CRPSClient::dataContractNamespace =
    QStringLiteral("http://schemas.datacontract.org/2004/07/WcfCrpsRegistar");
// Built from targetNamespace, so it must stay below it: statics in one source file are initialized
// in the order of their definitions.
const QString CRPSClient::soapAction = targetNamespace + QStringLiteral("IServiceCrpsRegistar_noMBR/PretraziRegistar");

CRPSClient::CRPSClient(QObject *parent)
    : PublicSubjectRegisterClient(defaultServiceUrl, parent)
{
}

void CRPSClient::getSubjectInfo(QString pib)
{
    logSearchStarted();
    auto *manager = new QNetworkAccessManager(this);
    QNetworkRequest request = soapRequest(serviceUrl());
    request.setRawHeader("SOAPAction", soapAction.toUtf8());
    // PIB declares a namespace of its own because it belongs to the data contract, while the
    // elements around it take the operation's namespace.
    const QString body = QStringLiteral("<Envelope xmlns='http://schemas.xmlsoap.org/soap/envelope/'><Body><PretraziRegistar xmlns='")
        + targetNamespace + QStringLiteral("'><korisnik>") + xmlText(username())
        + QStringLiteral("</korisnik><lozinka>") + xmlText(password())
        + QStringLiteral("</lozinka><!-- Optional --><pretraga><PIB xmlns='") + dataContractNamespace + QStringLiteral("'>")
        + xmlText(pib) + QStringLiteral("</PIB></pretraga></PretraziRegistar></Body></Envelope>");
    connect(manager, &QNetworkAccessManager::finished, this, &CRPSClient::replyFinished);
    manager->post(request, body.toUtf8());
}

void CRPSClient::replyFinished(QNetworkReply *reply)
{
    QDomDocument document;
    if (readReply(reply, &document)) {
        // With no result element, the null nodes that QDom returns carry through to an empty name,
        // and complete reports that nothing was found.
        const QDomElement record = document.elementsByTagName(QStringLiteral("PretraziRegistarResult"))
                                       .at(0).firstChild().toElement();
        complete([&record](const QString &name) { return firstText(record.elementsByTagName(name)); },
                 {{"a:OPSTINA_SJEDISTE", "city"},
                  {"a:NAZIV_DRUSTVA", "name"},
                  {"a:ADRESA_SJEDISTE", "address"},
                  {"a:MATICNI_BROJ_DRUSTVA", "NationalIdentificationNumber"},
                  {"a:DJELATNOST", "ActivityName"},
                  {"a:SIFRA_DJELATNOSTI", "ActivityCode"},
                  {"a:OPSTINA_SJEDISTE", "MunicipalityName"},
                  {"a:DATUM_REGISTRACIJE", "InitializationDate"}});
    }
    releaseReply(reply);
}
