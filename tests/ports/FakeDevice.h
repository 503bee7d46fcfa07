#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

// A device above a protocol layer: it sends with `sent` and records what
// the layer hands to its `read`.
class FakeDevice : public QObject
{
    Q_OBJECT
public:
    explicit FakeDevice(const QString &name = QString(), QObject *parent = nullptr);
    QList<QByteArray> got;
signals:
    void sent(QByteArray data);
public slots:
    void read(QByteArray data);
};
