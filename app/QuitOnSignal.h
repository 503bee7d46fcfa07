#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into the program's normal quit: the handler only
// writes the signal number into a pipe, and the main thread's event loop
// reads it and asks the application to quit, so jobs, the log and the
// database connections are closed as on any other exit.
class QuitOnSignal : public QObject
{
    Q_OBJECT

public:
    explicit QuitOnSignal(QObject *parent = nullptr);
    ~QuitOnSignal() override;

    // A signal came before the event loop ran: the caller must not start it.
    bool requested() const { return m_requested; }

private:
    void onReadable();

    QSocketNotifier *m_notifier = nullptr;
    bool m_requested = false;
};
