/*
 * Cuts one input into chunk lists whose joined chunks equal the input again. For "abc", splits()
 * gives abc, a+bc, ab+c and a+b+c.
 */
#include "Splits.h"

#include <QRandomGenerator>

QList<Split> splits(const QByteArray &input)
{
    QList<Split> result;
    result.append({QStringLiteral("whole"), {input}});
    for (int i = 1; i < input.size(); ++i)
        result.append({QStringLiteral("cut at %1").arg(i), {input.left(i), input.mid(i)}});
    Split bytes{QStringLiteral("byte by byte"), {}};
    for (char c : input)
        bytes.chunks.append(QByteArray(1, c));
    result.append(bytes);
    return result;
}

QList<Split> randomSplits(const QByteArray &input, int count, quint32 seed)
{
    QRandomGenerator random(seed);
    QList<Split> result;
    for (int n = 0; n < count; ++n) {
        Split split{QStringLiteral("random %1/%2").arg(seed).arg(n), {}};
        for (int at = 0; at < input.size();) {
            // bounded(7u) yields 0 to 6, hence the 1, which also keeps the loop moving. mid()
            // shortens the last chunk at the input's end.
            const int size = 1 + int(random.bounded(7u));
            split.chunks.append(input.mid(at, size));
            at += size;
        }
        result.append(split);
    }
    return result;
}
