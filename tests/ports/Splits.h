#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Every way a framing test re-feeds its input: whole, cut in two at every
// byte position, and one byte at a time.
struct Split
{
    QString name;
    QList<QByteArray> chunks;
};

QList<Split> splits(const QByteArray &input);
