#include "VostranaSMS.h"

#include "Command.h"
#include "SMSGateway.h"
#include "TimeSource.h"
#include "Updater.h"

#include <QDebug>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

QString untilZero(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

QString jobId(const QJsonValue &value)
{
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

} // namespace

VostranaSMS::VostranaSMS()
    : Object(nullptr)
{
    init();
}

VostranaSMS::VostranaSMS(QObject *parent)
    : Object(parent)
{
    init();
}

void VostranaSMS::init()
{
    m_retryTimer = new QTimer(this);
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &QTimer::timeout, this, &VostranaSMS::retryReport);
}

void VostranaSMS::setUrl(QString url)
{
    if (m_url == url)
        return;
    m_url = url;
    emit urlChanged(url);
}

void VostranaSMS::setInterval(int interval)
{
    if (m_interval == interval)
        return;
    m_interval = interval;
    emit intervalChanged(interval);
}

void VostranaSMS::setToken(QString token)
{
    if (m_token == token)
        return;
    m_token = token;
    emit tokenChanged(this->token());
}

void VostranaSMS::setTimeout(int timeout)
{
    if (m_timeout == timeout)
        return;
    m_timeout = timeout;
    emit timeoutChanged(timeout);
}

void VostranaSMS::setRetryInterval(int retryInterval)
{
    if (m_retryInterval == retryInterval)
        return;
    m_retryInterval = retryInterval;
    emit retryIntervalChanged(retryInterval);
}

void VostranaSMS::setMaxRetries(int maxRetries)
{
    if (m_maxRetries == maxRetries)
        return;
    m_maxRetries = maxRetries;
    emit maxRetriesChanged(maxRetries);
}

void VostranaSMS::setGateway(QString gateway)
{
    if (gateway == m_gateway)
        return;
    QObject *found = Object::findObject(gateway, QString());
    if (!found)
        return;
    auto *object = qobject_cast<SMSGateway *>(found);
    if (!object) {
        qCritical() << objectName() << gateway << "Treba da bude (naslijedjena) klasa SMSGateway";
        return;
    }
    m_gateway = gateway;
    m_gatewayObject = object;
    emit gatewayChanged(gateway);
}

QJsonObject VostranaSMS::initJsonObject()
{
    QJsonObject object;
    if (Updater::hasInstance())
        object.insert(QStringLiteral("device"), Updater::instance()->jsonObjectInit());
    return object;
}

QJsonObject VostranaSMS::sync(QJsonObject request)
{
    m_exchangeOk = false;
    // A manager of its own per exchange: nothing is carried between them.
    QNetworkAccessManager manager;
    QNetworkRequest httpRequest{QUrl(m_url)};
    httpRequest.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (!m_token.isEmpty())
        httpRequest.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
    httpRequest.setTransferTimeout(m_timeout);
    QNetworkReply *reply = manager.post(httpRequest, QJsonDocument(request).toJson(QJsonDocument::Indented));
    bool tooLarge = false;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, &tooLarge](qint64 received, qint64) {
        if (received > maxAnswerSize) {
            tooLarge = true;
            reply->abort();
        }
    });
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();

    QJsonObject answer;
    if (tooLarge || reply->error() != QNetworkReply::NoError) {
        const QString reason = tooLarge ? tr("Odgovor je veci od %1 bajtova").arg(maxAnswerSize) : reply->errorString();
        setLastError(tr("Server ne odgovara na zahtjev\nGreska: %1").arg(reason));
    } else {
        const QByteArray body = reply->readAll();
        const QJsonDocument document = QJsonDocument::fromJson(body);
        if (document.isNull()) {
            setLastError(tr("Primljeni dokument nije u očekivanom formatu (JSON) "));
            qDebug().noquote() << objectName() << "Json dokument\r\n" + QString::fromUtf8(body);
        } else {
            answer = document.object();
            m_exchangeOk = true;
        }
    }
    reply->deleteLater();
    return answer;
}

void VostranaSMS::pull()
{
    if (busy()) {
        qWarning() << objectName() << "Provjera je vec u toku, zahtjev zanemaren";
        return;
    }
    setBusy(true);
    m_scheduleNext = true;

    QJsonObject request = initJsonObject();
    request.insert(QStringLiteral("command"), QStringLiteral("pull"));
    const QJsonObject answer = sync(request);
    const QJsonArray jobs = answer.value(QStringLiteral("sms")).toArray();
    for (const QJsonValue &value : jobs) {
        const QJsonObject job = value.toObject();
        auto *command = new Command(this);
        command->setName(jobId(job.value(QStringLiteral("id"))));
        command->command = job.value(QStringLiteral("number")).toString().toUtf8();
        command->data = job.value(QStringLiteral("message")).toString().toUtf8();
        addCommand(command, false);
    }
    qInfo() << objectName() << "Broj poruka spremnih za slanje: " << bufferSize();
    runJobs();
}

void VostranaSMS::process()
{
    if (busy()) {
        qWarning() << objectName() << "Provjera je vec u toku, zahtjev zanemaren";
        return;
    }
    setBusy(true);
    m_scheduleNext = false;
    runJobs();
}

// Sends the buffered jobs in order; returns early while a report waits for
// its retry timer, which resumes here once the report is taken.
void VostranaSMS::runJobs()
{
    while (bufferSize() > 0) {
        delete m_current;
        m_current = nullptr;
        takeNextCommand();
        if (!sendCurrent()) {
            finishJob();
            continue;
        }
        if (!push(m_current)) {
            qCritical() << objectName()
                        << "Izvjestaj o slanju poruke nije poslat, slanje zaustavljeno, pokusavam opet za"
                        << m_retryInterval / 1000.0 << "sekundi";
            m_attempts = 1;
            m_retryTimer->start(m_retryInterval);
            return;
        }
        finishJob();
    }
    endCheck();
}

// False when the job was dropped without a report (no gateway).
bool VostranaSMS::sendCurrent()
{
    Command *job = m_current;
    if (!m_gatewayObject) {
        qCritical() << objectName() << "Nije podesen sms gateway za slanje poruka";
        return false;
    }
    const bool sent = m_gatewayObject->sendMessage(untilZero(job->command), untilZero(job->data));
    if (sent) {
        job->setState(Command::Finished);
        qInfo() << objectName() << "Poruka uspjesno poslata " << job->name() << job->request();
    } else {
        job->setState(Command::Error);
        job->responseData += m_gatewayObject->lastError().toUtf8();
        qCritical() << objectName() << "Poruka nije poslata " << job->name() << job->request();
    }
    return true;
}

void VostranaSMS::retryReport()
{
    if (!m_current)
        return;
    if (push(m_current)) {
        finishJob();
        runJobs();
        return;
    }
    if (++m_attempts > m_maxRetries) {
        // The service keeps jobs it has no report on and hands them out again.
        qCritical() << objectName() << "Izvjestaj o slanju poruke" << m_current->name() << "nije primljen nakon"
                    << m_attempts << "pokusaja, provjera prekinuta";
        finishJob();
        dropJobs();
        endCheck();
        return;
    }
    qCritical() << objectName() << "Izvjestaj o slanju poruke nije poslat, slanje zaustavljeno, pokusavam opet za"
                << m_retryInterval / 1000.0 << "sekundi";
    m_retryTimer->start(m_retryInterval);
}

void VostranaSMS::finishJob()
{
    delete m_current;
    m_current = nullptr;
}

void VostranaSMS::dropJobs()
{
    qDeleteAll(m_buffer);
    clearBuffer();
}

void VostranaSMS::endCheck()
{
    if (m_scheduleNext) {
        if (m_interval != 0) {
            qInfo().noquote() << objectName() << "Nova provjera zakazana u "
                              << TimeSource::now().addSecs(m_interval / 1000).toString(Qt::TextDate);
            if (!m_checkTimer) {
                m_checkTimer = new QTimer(this);
                m_checkTimer->setSingleShot(true);
                connect(m_checkTimer, &QTimer::timeout, this, &VostranaSMS::pull);
            }
            m_checkTimer->setInterval(m_interval);
            m_checkTimer->start();
        } else if (m_checkTimer) {
            m_checkTimer->stop();
        }
    }
    m_scheduleNext = false;
    setBusy(false);
    emit checkFinished();
}

bool VostranaSMS::push(Command *c)
{
    if (!c)
        return false;
    const bool sent = c->state() == Command::Finished;
    QJsonObject report;
    report.insert(QStringLiteral("id"), c->name());
    report.insert(QStringLiteral("success"), sent);
    report.insert(QStringLiteral("message"), sent ? QString() : untilZero(c->responseData));
    QJsonObject request = initJsonObject();
    request.insert(QStringLiteral("command"), QStringLiteral("push"));
    request.insert(QStringLiteral("sms"), report);

    const QJsonObject answer = sync(request);
    // A report counts as taken only when the exchange itself succeeded.
    if (!m_exchangeOk || answer.contains(QStringLiteral("error"))) {
        qCritical().noquote() << objectName() << "Server nije primio informaciju o ozvrsenju komande "
                              << QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        return false;
    }
    qInfo() << objectName() << "Server primio informaciju o slanju komande " << c->name();
    return true;
}
