#pragma once

#include "Object.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QString>

// How far the computer's clock can be trusted, and its correction: where
// the current time came from, a monotonic timer started at a known time,
// and the system commands that set the clock from NTP or from the central
// server's time. Its JSON travels in every central-server request.
class Clock : public Object
{
    Q_OBJECT
    Q_PROPERTY(QString ntpServer READ ntpServer WRITE setNtpServer NOTIFY ntpServerChanged)
    Q_PROPERTY(qlonglong bootTime READ bootTime NOTIFY bootTimeChanged)
    Q_PROPERTY(ClockSource clockSource READ clockSource WRITE setClockSource NOTIFY clockSourceChanged)

public:
    // Fixed numbers: they travel in JSON and are compared by order (below
    // RTC counts as not confirmed).
    enum ClockSource { Unknown = 0, Factory = 1, File = 2, RTC = 3, NTP = 4, Sync = 5 };
    Q_ENUM(ClockSource)

    Q_INVOKABLE explicit Clock(QObject *parent = nullptr);
    ~Clock() override;

    static Clock *instance();

    // The program that runs the clock commands with rights ("sudo"). Tests
    // put a harmless script here so that the machine's clock is never set.
    static QString commandProgram();
    static void setCommandProgram(const QString &program);

    QString ntpServer() const { return m_ntpServer; }
    qlonglong bootTime() const { return m_bootTime; }
    ClockSource clockSource() const { return m_clockSource; }

signals:
    void ntpServerChanged(QString ntpServer);
    void bootTimeChanged(qlonglong bootTime);
    void clockSourceChanged(ClockSource clockSource);

public slots:
    void setClockSource(ClockSource clockSource);
    void setNtpServer(QString ntpServer);
    void setBootTime(ClockSource source, qlonglong bootTime);
    void updateLocalTime(qlonglong time);
    void setFileTime(qlonglong time);
    void processFinished(int exitCode, QProcess::ExitStatus exitStatus);
    QJsonObject toJsonObject();
    qlonglong internalTime();
    void setNtpTime();

private:
    static qlonglong now();
    // Runs one command and waits for it; false when it could not start,
    // did not end in time or ended with a non-zero code.
    bool runCommand(const QStringList &arguments);

    QString m_ntpServer;
    QProcess *m_process = nullptr;
    qlonglong m_bootTime = 0;
    QElapsedTimer m_timer;
    ClockSource m_clockSource = Factory;
};
