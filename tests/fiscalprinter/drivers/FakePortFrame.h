#pragma once

#include <QFrame>
#include <QPointer>

// Stands for the packet port's traffic frame: takes its port through an
// invokable setPort and counts its refreshes.
class FakePortFrame : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;

    Q_INVOKABLE void setPort(QObject *port) { this->port = port; }

    QPointer<QObject> port;
    int refreshes = 0;
    static int made;

public slots:
    void Prikazi() { ++refreshes; }
};
