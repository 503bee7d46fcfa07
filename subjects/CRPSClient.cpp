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
        const QDomElement record = document.elementsByTagName(QStringLiteral("PretraziRegistarResult"))
                                       .at(0).firstChild().toElement();
        const auto text = [&record](const char *name) {
            return firstText(record.elementsByTagName(QLatin1String(name)));
        };
        QVariantMap result;
        result.insert(QStringLiteral("city"), text("a:OPSTINA_SJEDISTE"));
        result.insert(QStringLiteral("name"), text("a:NAZIV_DRUSTVA"));
        if (result.value(QStringLiteral("name")).toString().isEmpty()) {
            notFound();
        } else {
            result.insert(QStringLiteral("address"), text("a:ADRESA_SJEDISTE"));
            result.insert(QStringLiteral("NationalIdentificationNumber"), text("a:MATICNI_BROJ_DRUSTVA"));
            result.insert(QStringLiteral("ActivityName"), text("a:DJELATNOST"));
            result.insert(QStringLiteral("ActivityCode"), text("a:SIFRA_DJELATNOSTI"));
            result.insert(QStringLiteral("MunicipalityName"), text("a:OPSTINA_SJEDISTE"));
            result.insert(QStringLiteral("InitializationDate"), text("a:DATUM_REGISTRACIJE"));
            notifyCompleted(result);
        }
    }
    releaseReply(reply);
}
