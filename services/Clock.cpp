/*
 * Keeps time in seconds as a base plus what a timer has counted since, so internalTime() does not
 * follow jumps of the system clock. Each new base comes in through setBootTime(), together with
 * its source. setNtpTime() and updateLocalTime() also run a system command and block until it ends
 * or the wait runs out. They share one QProcess, so neither starts a command while an earlier one
 * is still running.
 */
#include "Clock.h"

#include <QDateTime>
#include <QDebug>
#include <QMetaEnum>
#include <QTimeZone>

namespace {

Clock *s_instance = nullptr;

// Built on first use, so it is ready even during static initialization; the reference lets
// setCommandProgram() replace the text.
QString &program()
{
    static QString p = QStringLiteral("sudo");
    return p;
}

// Applied to the start and again to the end, so one command can hold the calling thread for up to
// 60 seconds.
constexpr int commandWaitMs = 30000;

} // namespace

Clock::Clock(QObject *parent)
    : Object(parent)
    , m_ntpServer(QStringLiteral("pool.ntp.org"))
{
    setObjectName(QStringLiteral("Clock"));
    setBootTime(Factory, now());
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, &Clock::processFinished);
    if (!s_instance)
        s_instance = this;
}

Clock::~Clock()
{
    // Only the first Clock became the instance; a later one must not clear it when destroyed.
    if (s_instance == this)
        s_instance = nullptr;
}

Clock *Clock::instance()
{
    if (!s_instance)
        new Clock;
    return s_instance;
}

QString Clock::commandProgram() { return program(); }
void Clock::setCommandProgram(const QString &p) { program() = p; }

qlonglong Clock::now()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000;
}

void Clock::setClockSource(ClockSource clockSource)
{
    if (m_clockSource == clockSource)
        return;
    m_clockSource = clockSource;
    emit clockSourceChanged(clockSource);
}

void Clock::setNtpServer(QString ntpServer)
{
    if (m_ntpServer == ntpServer)
        return;
    m_ntpServer = ntpServer;
    emit ntpServerChanged(ntpServer);
}

// The timer restarts with the base because internalTime() adds the two. Receivers of
// clockSourceChanged still see the old base; those of bootTimeChanged see everything new.
void Clock::setBootTime(ClockSource source, qlonglong bootTime)
{
    setClockSource(source);
    m_timer.restart();
    m_bootTime = bootTime;
    emit bootTimeChanged(bootTime);
}

void Clock::setFileTime(qlonglong time)
{
    // With a base of 1000, a time of 1500 becomes the new base with source File, while 900 leaves
    // the base at 1000 and only sets RTC.
    if (time >= m_bootTime) {
        setBootTime(File, time);
        return;
    }
    qDebug() << objectName() << "Sat je noviji od poslednjeg zapisa u bazi, zakljucak postoji RTC";
    setClockSource(RTC);
}

bool Clock::runCommand(const QStringList &arguments)
{
    m_process->start(program(), arguments, QIODevice::ReadWrite);
    const bool started = m_process->waitForStarted(commandWaitMs);
    // When this wait runs out the process is left running, and the callers' state() check turns
    // the next command away.
    const bool ended = started && m_process->waitForFinished(commandWaitMs);
    const int exitCode = m_process->exitCode();
    const QProcess::ExitStatus status = m_process->exitStatus();
    // A command that never started or is still running has no exit code:
    // that is no success.
    const bool ok = ended && status == QProcess::NormalExit && exitCode == 0;
    qDebug().noquote() << objectName() << QStringLiteral("Process zavrsen") + (ok ? QStringLiteral(" uspjesno - ") : QStringLiteral("GRESKA - "))
                       << "exitcode: " << exitCode << ", exitstatus: "
                       << QMetaEnum::fromType<QProcess::ExitStatus>().valueToKey(status)
                       << ", timeout: " << (started && !ended ? "true" : "false");
    return ok;
}

void Clock::setNtpTime()
{
    if (m_process->state() != QProcess::NotRunning) {
        qWarning() << "Proces radi, pokusajte kasnije";
        return;
    }
    const ClockSource previous = m_clockSource;
    // The source reads Unknown while the command runs; a failure puts the previous one back and
    // leaves base and timer untouched.
    setClockSource(Unknown);
    qDebug() << objectName() << "Pokusavam da podesim sat sa " << m_ntpServer;
    if (!runCommand({QStringLiteral("ntpdate"), m_ntpServer})) {
        qWarning() << objectName() << "Neuspjesno podesavanje sata, vracam datum";
        setClockSource(previous);
        return;
    }
    // now() is read after the command has set the clock, so the base is the corrected time.
    setBootTime(NTP, now());
}

void Clock::updateLocalTime(qlonglong time)
{
    // The server's time is the correct time at this moment, whether or not
    // the system clock can be set to it.
    setBootTime(Sync, time);
    if (m_process->state() != QProcess::NotRunning) {
        qWarning() << "Proces radi, pokusajte kasnije";
        return;
    }
    qDebug() << objectName() << "Pokusavam da podesim sat na UTC " << time;
    // "@" makes date read the number as seconds since the epoch, independent of the time zone. The
    // result is not used: Sync and the new base stay either way.
    runCommand({QStringLiteral("date"), QStringLiteral("-s"), QStringLiteral("@") + QString::number(time)});
}

qlonglong Clock::internalTime()
{
    const qlonglong internal = m_bootTime + m_timer.elapsed() / 1000;
    // A base of 1000 and 125500 ms on the timer give 1125. A gap of more than 60 seconds to the
    // system clock is only logged; the returned value stays the timer's.
    if (qAbs(internal - now()) > 60)
        qCritical() << objectName() << "Sistemski sat popravljen na nepoznat nacin";
    return internal;
}

void Clock::processFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    // The channels are merged, so this also holds the command's error output.
    qDebug() << objectName() << "Proces exitCode - " << exitCode << ", exitStatus - "
             << QMetaEnum::fromType<QProcess::ExitStatus>().valueToKey(exitStatus) << " out: "
             << m_process->readAll();
}

QJsonObject Clock::toJsonObject()
{
    const QDateTime current = QDateTime::currentDateTime();
    QJsonObject o;
    o.insert(QStringLiteral("utc"), qint32(current.toMSecsSinceEpoch() / 1000));
    o.insert(QStringLiteral("utc-offset"), current.offsetFromUtc());
    o.insert(QStringLiteral("bootTime"), qint64(m_bootTime));
    // Seconds since the base was last set, not processor time; added to bootTime it gives
    // internalTime().
    o.insert(QStringLiteral("cpuTime"), qint64(m_timer.elapsed() / 1000));
    o.insert(QStringLiteral("clockSource"), int(m_clockSource));
    o.insert(QStringLiteral("clockType"), int(QElapsedTimer::clockType()));
    return o;
}
