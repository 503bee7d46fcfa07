#pragma once

#include "CommandProcessor.h"
#include "Object.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>

class Command;
class QTimer;
class SMSGateway;

// Makes the till an SMS sending station for a central job service: it asks
// the service for jobs ("pull"), sends them one by one through the gateway
// component named by `gateway`, and reports each outcome back ("push")
// before the next job goes out. With a non-zero `interval` it checks again
// that long after a check has ended.
//
// A report the service did not take (refused, or the exchange failed) is
// tried again by a timer every `retryInterval`, at most `maxRetries` times;
// the user interface stays live meanwhile. While a check runs, a further
// pull() or process() is ignored. Requests carry `token` as a bearer
// credential and wait at most `timeout` for progress.
class VostranaSMS : public Object, public CommandProcessor
{
    Q_OBJECT
    Q_INTERFACES(CommandProcessor)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(QString gateway READ gateway WRITE setGateway NOTIFY gatewayChanged)
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY tokenChanged)
    Q_PROPERTY(int timeout READ timeout WRITE setTimeout NOTIFY timeoutChanged)
    Q_PROPERTY(int retryInterval READ retryInterval WRITE setRetryInterval NOTIFY retryIntervalChanged)
    Q_PROPERTY(int maxRetries READ maxRetries WRITE setMaxRetries NOTIFY maxRetriesChanged)

public:
    Q_INVOKABLE VostranaSMS();
    Q_INVOKABLE explicit VostranaSMS(QObject *parent);

    QString url() const { return m_url; }
    int interval() const { return m_interval; }
    QString gateway() const { return m_gateway; }
    QString token() const { return m_token.isEmpty() ? QString() : QStringLiteral("***"); }
    int timeout() const { return m_timeout; }
    int retryInterval() const { return m_retryInterval; }
    int maxRetries() const { return m_maxRetries; }

    static constexpr int defaultTimeout = 30000;
    static constexpr int defaultRetryInterval = 10000;
    static constexpr int defaultMaxRetries = 30;
    // Bytes an answer may have; a larger one is given up as it arrives.
    static constexpr qint64 maxAnswerSize = 4 * 1024 * 1024;

signals:
    void urlChanged(QString url);
    void intervalChanged(int interval);
    void gatewayChanged(QString gateway);
    void tokenChanged(QString token);
    void timeoutChanged(int timeout);
    void retryIntervalChanged(int retryInterval);
    void maxRetriesChanged(int maxRetries);
    // A check (pull, send, report) has ended.
    void checkFinished();

public slots:
    void setUrl(QString url);
    void setInterval(int interval);
    void pull();
    void process();
    void setGateway(QString gateway);
    bool push(Command *c);
    QJsonObject initJsonObject();
    QJsonObject sync(QJsonObject request);
    void setToken(QString token);
    void setTimeout(int timeout);
    void setRetryInterval(int retryInterval);
    void setMaxRetries(int maxRetries);

private slots:
    void retryReport();

private:
    void init();
    void runJobs();
    bool sendCurrent();
    void finishJob();
    void endCheck();
    void dropJobs();

    QString m_url = QStringLiteral("http://localhost/pelkari/sms.php?id=1");
    int m_interval = 0;
    QString m_gateway;
    QPointer<SMSGateway> m_gatewayObject;
    QString m_token;
    int m_timeout = defaultTimeout;
    int m_retryInterval = defaultRetryInterval;
    int m_maxRetries = defaultMaxRetries;
    QTimer *m_checkTimer = nullptr;
    QTimer *m_retryTimer = nullptr;
    int m_attempts = 0;
    bool m_scheduleNext = false;
    bool m_exchangeOk = false;
};
