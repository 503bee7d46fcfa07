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
// tried again by a timer, without a limit: the first pause is
// `retryInterval`, each next one twice the last, up to thirty times
// `retryInterval`; the user interface stays live meanwhile and no further
// job goes out, nor is a new one asked for, until the report is taken. The
// report waiting for the service is kept in a file of the working folder
// from before the message goes to the gateway until the service takes it,
// so a restart reports it first instead of having the job handed out and
// sent again. While a check runs, a further pull() or process() is
// ignored. Requests carry `token` as a bearer credential and wait at most
// `timeout` for progress.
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

public:
    Q_INVOKABLE VostranaSMS();
    Q_INVOKABLE explicit VostranaSMS(QObject *parent);

    QString url() const { return m_url; }
    int interval() const { return m_interval; }
    QString gateway() const { return m_gateway; }
    QString token() const { return m_token.isEmpty() ? QString() : QStringLiteral("***"); }
    int timeout() const { return m_timeout; }
    int retryInterval() const { return m_retryInterval; }
    // The file that holds the report waiting for the service.
    QString reportFile() const;

    static constexpr int defaultTimeout = 30000;
    static constexpr int defaultRetryInterval = 10000;
    // The longest pause between two tries of a report, in retry intervals.
    static constexpr int maxBackOff = 30;
    // Bytes an answer may have; a larger one is given up as it arrives.
    static constexpr qint64 maxAnswerSize = 4 * 1024 * 1024;

signals:
    void urlChanged(QString url);
    void intervalChanged(int interval);
    void gatewayChanged(QString gateway);
    void tokenChanged(QString token);
    void timeoutChanged(int timeout);
    void retryIntervalChanged(int retryInterval);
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

private slots:
    void retryReport();

private:
    void init();
    void fetchJobs();
    void runJobs();
    void sendCurrent();
    void dropJobs();
    static QJsonObject reportOf(Command *c);
    void finishJob();
    void endCheck();
    void retryLater();
    bool reportTaken(const QJsonObject &report);
    // --- the report kept across a restart
    bool keepReport(const QJsonObject &report);
    void forgetReport();
    QJsonObject keptReport();
    bool keptReportDelivered(bool thenPull);
    void setAsideReport();

    QString m_url = QStringLiteral("http://localhost/pelkari/sms.php?id=1");
    int m_interval = 0;
    QString m_gateway;
    QPointer<SMSGateway> m_gatewayObject;
    QString m_token;
    int m_timeout = defaultTimeout;
    int m_retryInterval = defaultRetryInterval;
    QTimer *m_checkTimer = nullptr;
    QTimer *m_retryTimer = nullptr;
    int m_attempts = 0;
    int m_nextPause = 0;
    // The failure last logged at critical level; a repetition is a debug line.
    QString m_lastFailure;
    // A report kept from an earlier run, sent before anything else.
    QJsonObject m_keptReport;
    bool m_keptReportRead = false;
    // The kept report holds the check back: the pull follows once it is taken.
    bool m_pullAfterReport = false;
    bool m_scheduleNext = false;
    bool m_exchangeOk = false;
};
