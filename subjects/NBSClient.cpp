/*
 * Asks for one company by SOAP and unpacks an answer that holds XML inside XML. getSubjectInfo
 * sends the request; replyFinished parses the envelope with readReply, takes the inner document
 * out as text and parses that in turn. A failed envelope, a failed inner document and a completed
 * lookup are separate paths, so the search is ended once whichever is taken, and the reply is
 * released after each.
 */
#include "NBSClient.h"

#include "OutsideXml.h"

#include <QDomDocument>
#include <QDomElement>
#include <QNetworkAccessManager>
#include <QNetworkReply>

const QString NBSClient::defaultServiceUrl =
    QStringLiteral("https://webservices.nbs.rs/CommunicationOfficeService1_0/CompanyAccountXmlService.asmx?WSDL");
const QString NBSClient::serviceNamespace = QStringLiteral("http://communicationoffice.nbs.rs");

NBSClient::NBSClient(QObject *parent)
    : PublicSubjectRegisterClient(defaultServiceUrl, parent)
{
}

void NBSClient::getSubjectInfo(QString pib)
{
    logSearchStarted();
    auto *manager = new QNetworkAccessManager(this);
    const QNetworkRequest request = soapRequest(serviceUrl());
    const QString body = QStringLiteral("<Envelope xmlns='http://www.w3.org/2003/05/soap-envelope'><Header><AuthenticationHeader xmlns='")
        + serviceNamespace + QStringLiteral("'><UserName>") + xmlText(username())
        + QStringLiteral("</UserName><Password>") + xmlText(password())
        + QStringLiteral("</Password><LicenceID>") + xmlText(licenceID())
        + QStringLiteral("</LicenceID></AuthenticationHeader></Header><Body><GetCompanyAccount xmlns='") + serviceNamespace
        + QStringLiteral("'><taxIdentificationNumber>") + xmlText(pib)
        + QStringLiteral("</taxIdentificationNumber></GetCompanyAccount></Body></Envelope>");
    // The manager is new for this search and connected before the post, so replyFinished runs for
    // this one reply; releaseReply later deletes the manager with it.
    connect(manager, &QNetworkAccessManager::finished, this, &NBSClient::replyFinished);
    manager->post(request, body.toUtf8());
}

void NBSClient::replyFinished(QNetworkReply *reply)
{
    QDomDocument answer;
    if (readReply(reply, &answer)) {
        // The operation's result is itself an XML document, written as text.
        const QString resultText = answer.elementsByTagName(QStringLiteral("GetCompanyAccountResponse")).at(0).toElement().text();
        QDomDocument company;
        QString error;
        // The empty test comes first, so a missing or empty result skips the parser and leaves
        // error empty; the message then has no colon and detail. A parser failure adds its own
        // text.
        if (resultText.isEmpty() || !OutsideXml::setContent(&company, resultText, &error)) {
            parseError(QStringLiteral("Greška parsiranja odgovora 2") + (error.isEmpty() ? QString() : QStringLiteral(": ") + error));
        } else {
            complete([&company](const QString &name) { return firstText(company.elementsByTagName(name)); },
                     {{"CompanyName", "name"},
                      {"City", "City"},
                      {"NationalIdentificationNumber", "NationalIdentificationNumber"},
                      {"TaxIdentificationNumber", "TaxIdentificationNumber"},
                      {"ActivityName", "ActivityName"},
                      {"ActivityCode", "ActivityCode"},
                      {"Address", "address"},
                      {"MunicipalityName", "MunicipalityName"},
                      {"InitializationDate", "InitializationDate"}});
        }
    }
    releaseReply(reply);
}
