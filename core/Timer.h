#pragma once

#include <QTimer>

class QEventLoop;

// A QTimer configurable from the component tables, which code can also
// wait on while the thread keeps processing events.
class Timer : public QTimer
{
    Q_OBJECT
    Q_PROPERTY(bool singleShot READ isSingleShot WRITE setSingleShot)
    Q_PROPERTY(int interval READ interval WRITE setInterval)
    Q_PROPERTY(bool active READ isActive WRITE setActive)

public:
    Q_INVOKABLE explicit Timer(QObject *parent = nullptr);

    void setActive(bool active);
    // Returns when the timer fires or stopWaiting() is called.
    void wait();

public slots:
    void stopWaiting();

private:
    QEventLoop *m_waitLoop = nullptr;
};
