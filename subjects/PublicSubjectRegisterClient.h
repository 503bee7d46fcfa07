#pragma once

#include "Object.h"

#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <functional>
#include <QString>
#include <QVariantMap>

class QDomDocument;
class QDomNodeList;
class QNetworkReply;

// Base of the clients that look a company up by tax number (PIB or JMBG)
// in a public register. One search runs at a time in the whole process,
// whichever client it belongs to; every accepted search ends with exactly
// one `searchCompleted`, whose map is empty when nothing was found.
// Result keys: "name", "address", "city" / "City", "NationalIdentificationNumber",
// "TaxIdentificationNumber", "ActivityName", "ActivityCode",
// "MunicipalityName", "InitializationDate".
class PublicSubjectRegisterClient : public Object
{
    Q_OBJECT
    // The service account. No built-in values: an installation configures
    // its own account; the loader never logs these (see secretProperties).
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString licenceID READ licenceID WRITE setLicenceID NOTIFY licenceIDChanged)
    // Milliseconds without an answer after which a search ends empty, so a
    // silent register cannot block later searches.
    Q_PROPERTY(int timeout READ timeout WRITE setTimeout NOTIFY timeoutChanged)
    // Where the register's service answers; each register has its default.
    Q_PROPERTY(QString serviceUrl READ serviceUrl WRITE setServiceUrl NOTIFY serviceUrlChanged)
    Q_CLASSINFO("secretProperties", "password,licenceID")

public:
    PublicSubjectRegisterClient(const QString &serviceUrl, QObject *parent);
    ~PublicSubjectRegisterClient() override;

    QString username() const { return m_username; }
    QString password() const { return m_password; }
    QString licenceID() const { return m_licenceID; }
    int timeout() const { return m_timeout; }
    void setTimeout(int timeout);
    QString serviceUrl() const { return m_serviceUrl; }
    void setServiceUrl(const QString &serviceUrl);

    // The clients the subject edit dialog offers, in order of creation.
    static QList<PublicSubjectRegisterClient *> clients();
    // The client whose search is running, or null.
    static PublicSubjectRegisterClient *activeClient();

    static constexpr int defaultTimeout = 30000;

signals:
    void usernameChanged(QString username);
    void passwordChanged(QString password);
    void licenceIDChanged(QString licenceID);
    void searchStarted();
    void searchCompleted(QVariantMap result);
    void timeoutChanged(int timeout);
    void serviceUrlChanged();

public slots:
    void setUsername(QString username);
    void setPassword(QString password);
    void setLicenceID(QString licenceID);
    void search(QString pib);
    void notifyCompleted(QVariantMap result);

protected slots:
    // Sends the register request; its reply ends in one notifyCompleted.
    virtual void getSubjectInfo(QString pib) = 0;

protected:
    // Helpers of the SOAP clients.
    void logSearchStarted() const;
    QNetworkRequest soapRequest(const QString &url) const;
    // Network error or unreadable XML: logged, the search ended empty, false.
    bool readReply(QNetworkReply *reply, QDomDocument *document);
    void parseError(const QString &message);
    // Ends the search with one result key per field (the text of the named
    // element of the answer), or empty when there is no company name.
    using Field = QPair<const char *, const char *>; // element, result key
    void complete(const std::function<QString(const QString &)> &elementText, const QList<Field> &fields);
    // Releases the reply and the search's own access manager.
    static void releaseReply(QNetworkReply *reply);
    // Text of the first element of the list, empty when there is none.
    static QString firstText(const QDomNodeList &elements);
    // A value placed in a SOAP body: markup characters escaped, characters
    // XML cannot carry dropped.
    static QString xmlText(const QString &value);

private:
    QString m_username;
    QString m_password;
    QString m_licenceID;
    int m_timeout = defaultTimeout;
    QString m_serviceUrl;
};
