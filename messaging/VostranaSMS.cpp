/*
 * Fetches SMS jobs from a web service, hands them to a gateway one by one and reports each outcome
 * before the next job starts. pull() delivers a leftover report, fetches, runs the jobs and
 * schedules the next check; process() runs what is already buffered. A report is written to a file
 * before and after each send and removed once the service has taken it, which is what prevents
 * double sending after a restart. If a report is not taken, the flow returns and retryReport()
 * resumes it from a timer. The busy flag stays set through those pauses, so no second run can
 * start in between.
 */
#include "VostranaSMS.h"

#include "Command.h"
#include "SMSGateway.h"
#include "TimeSource.h"
#include "Updater.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

#include <limits>

namespace {

// Stops at the first zero byte: "ab", a zero and "cd" give "ab". Without a zero the whole array is
// used.
QString untilZero(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

// The id may arrive as a number, a string or a boolean and is kept as text, so 42 and "42" both
// become "42". Other kinds, and a missing id, give a null string.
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
    // Single shot, because retryLater() starts it anew with a different pause after each failed
    // try.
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

// The name is stored only after an object was found and proved to be a gateway. A failed call
// therefore keeps the previous gateway, and the same name can be tried again later.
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

// Posts the request and waits for the answer in a local event loop, so other events are handled
// meanwhile and a timer or slot may call back into this object. A failure and an empty answer both
// return an empty object; m_exchangeOk tells them apart.
QJsonObject VostranaSMS::sync(QJsonObject request)
{
    m_exchangeOk = false;
    // A manager of its own per exchange: nothing is carried between them.
    QNetworkAccessManager manager;
    QNetworkRequest httpRequest{QUrl(m_url)};
    httpRequest.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (!m_token.isEmpty())
        httpRequest.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
    // Aborts a transfer that makes no progress for this long, which also ends the wait below.
    httpRequest.setTransferTimeout(m_timeout);
    QNetworkReply *reply = manager.post(httpRequest, QJsonDocument(request).toJson(QJsonDocument::Indented));
    bool tooLarge = false;
    // abort() finishes the reply with an error of its own, so the flag is what preserves the real
    // reason for the message.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, &tooLarge](qint64 received, qint64) {
        if (received > maxAnswerSize) {
            tooLarge = true;
            reply->abort();
        }
    });
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that had already finished would have called quit() before the loop ran, and exec()
    // would then not return.
    if (!reply->isFinished())
        loop.exec();

    // A failure that repeats while reports are retried is logged once; the
    // next success clears it, so a new failure is logged again.
    const auto fail = [this](const QString &text) {
        if (lastError() != text)
            setLastError(text);
    };
    QJsonObject answer;
    if (tooLarge || reply->error() != QNetworkReply::NoError) {
        const QString reason = tooLarge ? tr("Odgovor je veci od %1 bajtova").arg(maxAnswerSize) : reply->errorString();
        fail(tr("Server ne odgovara na zahtjev\nGreska: %1").arg(reason));
    } else {
        const QByteArray body = reply->readAll();
        const QJsonDocument document = QJsonDocument::fromJson(body);
        // Null means the body could not be parsed as JSON; the body itself goes to the debug log.
        if (document.isNull()) {
            fail(tr("Primljeni dokument nije u očekivanom formatu (JSON) "));
            qDebug().noquote() << objectName() << "Json dokument\r\n" + QString::fromUtf8(body);
        } else {
            answer = document.object();
            m_exchangeOk = true;
            setLastError(QString());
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
    // Stays set until endCheck(), also while a report waits for its retry.
    setBusy(true);
    m_scheduleNext = true;
    if (keptReportDelivered(true))
        fetchJobs();
}

// A report left from before a restart goes first: until the service has it,
// the job it reports would be handed out and sent again. False while it
// waits for the retry timer, which goes on with the check once it is taken.
bool VostranaSMS::keptReportDelivered(bool thenPull)
{
    const QJsonObject kept = keptReport();
    if (kept.isEmpty())
        return true;
    if (!reportTaken(kept)) {
        // Tells retryReport() where to go on: to the fetch for a pull(), or straight to the
        // buffered jobs for a process().
        m_pullAfterReport = thenPull;
        retryLater();
        return false;
    }
    forgetReport();
    return true;
}

void VostranaSMS::fetchJobs()
{
    QJsonObject request = initJsonObject();
    request.insert(QStringLiteral("command"), QStringLiteral("pull"));
    // A failed exchange gives an empty object and so no jobs. runJobs() is still called, because
    // it is what leads to endCheck() and the next scheduled check.
    const QJsonObject answer = sync(request);
    const QJsonArray jobs = answer.value(QStringLiteral("sms")).toArray();
    for (const QJsonValue &value : jobs) {
        const QJsonObject job = value.toObject();
        auto *command = new Command(this);
        command->setName(jobId(job.value(QStringLiteral("id"))));
        // Stored as UTF-8 bytes; sendCurrent() turns them back into text.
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
    // With this off, endCheck() leaves the check timer as it is, so a manual run does not disturb
    // the schedule.
    m_scheduleNext = false;
    // The first job's "under way" report would overwrite one still unsent.
    if (keptReportDelivered(false))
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
        // Without a gateway the job is dropped and nothing is kept or reported for it; the loop
        // goes on until the buffer is empty.
        if (!m_gatewayObject) {
            qCritical() << objectName() << "Nije podesen sms gateway za slanje poruka";
            finishJob();
            continue;
        }
        // Kept before the message goes out: a restart in between reports
        // it as not confirmed rather than sending it again.
        QJsonObject underWay = reportOf(m_current);
        // The job is not in the Finished state yet, so reportOf() has already set success to
        // false; this replaces its message.
        underWay.insert(QStringLiteral("message"), tr("Slanje prekinuto prije potvrde gateway-a"));
        // If the note cannot be stored, nothing is sent, since a restart could then repeat the
        // message. The remaining jobs are dropped for the same reason, and endCheck() comes last
        // because it releases the busy flag.
        if (!keepReport(underWay)) {
            finishJob();
            dropJobs();
            endCheck();
            return;
        }
        sendCurrent();
        const QJsonObject report = reportOf(m_current);
        if (!keepReport(report))
            // The file still says "not confirmed": after a restart the job is
            // reported unconfirmed, never sent twice.
            qCritical().noquote() << objectName() << lastError();
        // m_current is kept here, so that retryReport() can build the same report again.
        if (!reportTaken(report)) {
            retryLater();
            return;
        }
        forgetReport();
        finishJob();
    }
    endCheck();
}

// The state set here decides the success value in reportOf(), and the gateway's error text added
// to responseData becomes the report's message.
void VostranaSMS::sendCurrent()
{
    Command *job = m_current;
    const bool sent = m_gatewayObject->sendMessage(untilZero(job->command), untilZero(job->data));
    if (sent) {
        job->setState(Command::Finished);
        qInfo() << objectName() << "Poruka uspjesno poslata " << job->name() << job->request();
    } else {
        job->setState(Command::Error);
        job->responseData += m_gatewayObject->lastError().toUtf8();
        qCritical() << objectName() << "Poruka nije poslata " << job->name() << job->request();
    }
}

void VostranaSMS::retryReport()
{
    // Without a current job, the waiting report is one left by an earlier run and comes from the
    // file.
    const QJsonObject report = m_current ? reportOf(m_current) : keptReport();
    if (!reportTaken(report)) {
        retryLater();
        return;
    }
    forgetReport();
    finishJob();
    // Cleared before the fetch, because fetchJobs() can end in another wait for a retry, which
    // must then continue with the buffered jobs and not fetch again.
    if (m_pullAfterReport) {
        m_pullAfterReport = false;
        fetchJobs();
        return;
    }
    runJobs();
}

void VostranaSMS::retryLater()
{
    // Twice the last pause each time, up to a ceiling: a service that is
    // away for hours is not asked every few seconds.
    const qint64 ceiling = qMin<qint64>(qint64(m_retryInterval) * maxBackOff, std::numeric_limits<int>::max());
    // With a retry interval of 5000 the pauses are 5000, 10000, 20000 and so on up to the ceiling.
    // The doubling is done in 64 bits and the ceiling fits an int, so the result cannot overflow.
    // reportTaken() resets m_attempts, which brings back the plain interval.
    m_nextPause = m_attempts == 0 ? m_retryInterval : int(qMin<qint64>(qint64(m_nextPause) * 2, ceiling));
    ++m_attempts;
    const QString line = QStringLiteral("Izvjestaj o slanju poruke nije poslat, slanje zaustavljeno, pokusavam opet");
    // The first failure is logged as critical and the repeats as debug output, so a long outage
    // does not flood the log.
    if (m_attempts == 1)
        qCritical() << objectName() << line << "za" << m_nextPause / 1000.0 << "sekundi";
    else
        qDebug() << objectName() << line << "za" << m_nextPause / 1000.0 << "sekundi, pokusaj" << m_attempts;
    // At least 1 ms, so an interval of 0 still gives the timer a positive pause.
    m_retryTimer->start(qMax(m_nextPause, 1));
}

// Harmless without a current job. The pointer must be cleared, as retryReport() uses it to choose
// its report.
void VostranaSMS::finishJob()
{
    delete m_current;
    m_current = nullptr;
}

void VostranaSMS::dropJobs()
{
    // Deleted before the buffer is cleared, while the pointers are still in it.
    qDeleteAll(m_buffer);
    clearBuffer();
}

void VostranaSMS::endCheck()
{
    if (m_scheduleNext) {
        // An interval of 0 turns the regular checks off and stops a timer started under an earlier
        // setting.
        if (m_interval != 0) {
            qInfo().noquote() << objectName() << "Nova provjera zakazana u "
                              << TimeSource::now().addSecs(m_interval / 1000).toString(Qt::TextDate);
            // Created on first use. It fires once per start, so the next check is counted from the
            // end of this one and checks cannot overlap.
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
    // Both flags are reset before the signal, so a slot that calls pull() or process() from
    // checkFinished is not turned away as busy.
    m_scheduleNext = false;
    setBusy(false);
    emit checkFinished();
}

// The message is empty on success and otherwise holds the collected error text up to its first
// zero byte.
QJsonObject VostranaSMS::reportOf(Command *c)
{
    const bool sent = c->state() == Command::Finished;
    QJsonObject report;
    report.insert(QStringLiteral("id"), c->name());
    report.insert(QStringLiteral("success"), sent);
    report.insert(QStringLiteral("message"), sent ? QString() : untilZero(c->responseData));
    return report;
}

// Reports a command directly, without the kept file or the retry timer; a null command gives
// false.
bool VostranaSMS::push(Command *c)
{
    if (!c)
        return false;
    return reportTaken(reportOf(c));
}

bool VostranaSMS::reportTaken(const QJsonObject &report)
{
    QJsonObject request = initJsonObject();
    request.insert(QStringLiteral("command"), QStringLiteral("push"));
    request.insert(QStringLiteral("sms"), report);

    const QJsonObject answer = sync(request);
    const QString id = report.value(QStringLiteral("id")).toString();
    // A report counts as taken only when the exchange itself succeeded.
    if (!m_exchangeOk || answer.contains(QStringLiteral("error"))) {
        const QString failure = QStringLiteral("Server nije primio informaciju o ozvrsenju komande ")
                                + QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        // The same failure is logged once in a row; a taken report clears the memory, so a later
        // one shows again.
        if (failure != m_lastFailure)
            qCritical().noquote() << objectName() << failure;
        m_lastFailure = failure;
        return false;
    }
    m_lastFailure.clear();
    // The next failure starts again from the shortest pause.
    m_attempts = 0;
    qInfo() << objectName() << "Server primio informaciju o slanju komande " << id;
    return true;
}

// ------------------------------------------------------------ the kept report

QString VostranaSMS::reportFile() const
{
    // The object's id is part of the name, so that objects with different ids do not overwrite
    // each other's report. The path is relative to the working directory.
    return QStringLiteral("data/sms-izvjestaj-%1.json").arg(id());
}

bool VostranaSMS::keepReport(const QJsonObject &report)
{
    QDir().mkpath(QFileInfo(reportFile()).path());
    // QSaveFile replaces the old file only on commit(), so an interrupted write leaves the
    // previous report whole.
    QSaveFile file(reportFile());
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(report).toJson(QJsonDocument::Compact)) < 0
        || !file.commit()) {
        setLastError(tr("Izvjestaj o slanju poruke nije sacuvan u %1: %2").arg(reportFile(), file.errorString()));
        return false;
    }
    // Updated after the commit, so on failure the copy in memory still matches the file.
    m_keptReport = report;
    m_keptReportRead = true;
    return true;
}

void VostranaSMS::forgetReport()
{
    m_keptReport = QJsonObject();
    // Marks the empty report as current, so a file that could not be removed is not read again by
    // this object; after a restart it would be.
    m_keptReportRead = true;
    if (QFile::exists(reportFile()) && !QFile::remove(reportFile()))
        qCritical() << objectName() << "Izvjestaj o slanju poruke nije obrisan" << reportFile();
}

// Reads the file at most once and then answers from memory. An empty object means that no report
// is waiting.
QJsonObject VostranaSMS::keptReport()
{
    if (m_keptReportRead)
        return m_keptReport;
    // Set before reading, so a file that fails to open or parse is not tried again on the next
    // call.
    m_keptReportRead = true;
    QFile file(reportFile());
    if (!file.exists())
        return m_keptReport;
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << objectName() << "Izvjestaj o slanju poruke nije procitan" << reportFile() << file.errorString();
        setAsideReport();
        return m_keptReport;
    }
    // Broken JSON gives an empty object, so the id check below catches it together with a report
    // that has no id.
    const QJsonObject report = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    if (!report.value(QStringLiteral("id")).isString()) {
        qCritical() << objectName() << "Izvjestaj o slanju poruke nije ispravan" << reportFile();
        setAsideReport();
        return m_keptReport;
    }
    qWarning() << objectName() << "Izvjestaj o slanju poruke iz prethodnog rada" << report.value(QStringLiteral("id"));
    m_keptReport = report;
    return m_keptReport;
}

// A kept report that cannot be read is moved beside the next one, kept for
// whoever looks into it; nothing is reported from it.
void VostranaSMS::setAsideReport()
{
    const QString aside = reportFile() + QStringLiteral(".neispravan");
    // QFile::rename() does not overwrite, so an older set-aside file has to go first; just the
    // latest one is kept.
    QFile::remove(aside);
    if (!QFile::rename(reportFile(), aside))
        qCritical() << objectName() << "Izvjestaj o slanju poruke nije sklonjen" << reportFile();
    else
        qCritical() << objectName() << "Neispravan izvjestaj o slanju sklonjen u" << aside;
}
