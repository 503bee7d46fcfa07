#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// Every way a framing test re-feeds its input: whole, cut in two at every
// byte position, and one byte at a time.
struct Split
{
    QString name;
    QList<QByteArray> chunks;
};

QList<Split> splits(const QByteArray &input);

// Several cuts of the input into chunks of random sizes (1 to 7 bytes),
// the same for the same seed, so that a failure can be run again.
QList<Split> randomSplits(const QByteArray &input, int count = 8, quint32 seed = 1);
