#pragma once

#include "Object.h"

#include <QByteArray>

class QSocketNotifier;

// Talks to an operator on standard input and output while the event loop
// runs: echoes every line; on "quit" or at the end of input says goodbye
// and emits quit().
class Console : public Object
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit Console(QObject *parent);
    Q_INVOKABLE Console();
    ~Console() override;

signals:
    void quit();

public slots:
    void readCommand();

private:
    void start();
    void answer(const QByteArray &line);
    void sayGoodbye();

    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_pending;
    bool m_discarding = false;
};
