#pragma once

#include "DomCanonicalWriter.h"
#include "EFIReply.h"

#include <QByteArray>
#include <QDateTime>
#include <QDomElement>
#include <QString>

#include <functional>

class Object;
class QNetworkReply;
class QObject;

// The frame every e-fiscalization request shares: the request document, its
// Header, the enveloped XML signature, the SOAP envelope, the HTTP exchange
// with the tax authority's service and the reading of its reply.
//
// One request is built at a time, in this order: begin(), createRequest()
// and appendHeader() (no Header for the register's registration), the
// payload element appended to request(), then exchange(), which signs,
// envelopes, sends and takes the code out of the expected reply.
//
// Failures are reported on the owner (its lastError and the log): the frame
// belongs to the fiscalizer that speaks to the service.
class EFISoapFrame
{
public:
    explicit EFISoapFrame(Object *owner);

    // Settings of the exchange.
    QString serviceUrl() const { return m_serviceUrl; }
    void setServiceUrl(const QString &url) { m_serviceUrl = url; }
    // The service's TLS certificate is verified unless this is turned off,
    // which only test endpoints with their own certificates need.
    bool verifyPeer() const { return m_verifyPeer; }
    void setVerifyPeer(bool verify) { m_verifyPeer = verify; }
    // Longest wait for the service's answer, in milliseconds.
    int timeout() const { return m_timeout; }
    void setTimeout(int msecs) { m_timeout = msecs; }

    static constexpr int defaultTimeout = 30000;
    // A reply this large is no answer of the service.
    static constexpr qint64 maxReplySize = 4 * 1024 * 1024;

    // Building the request.
    // Starts a new request document; refused (false, reason on the owner)
    // while an earlier exchange of this frame still waits for its answer.
    bool begin();
    void startDocument();
    QDomElement createRequest(const QString &name);
    QDomElement appendHeader(const QDateTime &time, const QString &subsequent);
    bool signRequest();
    void envelopeDocument();
    void skipEnvelope();
    // Posts the request and reads the reply: whether a reply element came.
    // Awaited in a local loop; the second form goes on from the service's
    // answer (or its time-out), `done` taking the same on the caller's
    // thread (context gone: the exchange is given up unanswered).
    bool sendRequest();
    void sendRequest(QObject *context, const std::function<void(bool)> &done);
    // signRequest, envelopeDocument, sendRequest, then the text of the
    // reply's codeName element when the reply element is responseName;
    // empty on any failure. Awaited, or from the answer as sendRequest.
    QString exchange(const QString &responseName, const QString &codeName);
    void exchange(const QString &responseName, const QString &codeName, QObject *context,
                  const std::function<void(QString)> &done);

    static QString guuid();
    // Base64 of the holder's certificate; empty (reason on the owner) when
    // there is no usable holder.
    QString publicCertificateByte64() const;
    // Raw RSA-SHA256 signature by the process-wide holder; empty without one.
    QByteArray signMessage(const QByteArray &message) const;

    // The request being built and the last reply.
    DomCanonicalWriter &requestWriter() { return m_requestWriter; }
    QDomElement request() const { return m_request; }
    QDomElement envelope() const { return m_envelope; }
    QDomElement reply() const { return m_reply; }
    QByteArray operationName() const { return m_operationName; }
    void setOperationName(const QByteArray &name) { m_operationName = name; }
    QString sendDateTime() const { return m_sendDateTime; }
    QString subsequentDelivery() const { return m_subsequentDelivery; }
    QString responseCode() const { return m_responseCode; }
    bool isWaiting() const { return m_waiting; }

private:
    void fail(const QString &text) const;
    // What the finished reply tells: whether a reply element came.
    bool replied(QNetworkReply *reply, bool tooLarge);
    void readReply(const QByteArray &body, bool reasonGiven);

    Object *m_owner;
    QString m_serviceUrl;
    bool m_verifyPeer = true;
    int m_timeout = defaultTimeout;

    DomCanonicalWriter m_requestWriter;
    QDomElement m_envelope;
    QDomElement m_request;
    QByteArray m_operationName;
    QString m_sendDateTime;
    QString m_subsequentDelivery;
    QString m_responseCode;
    EFIReply m_answer;
    QDomElement m_reply;
    bool m_waiting = false;
};
