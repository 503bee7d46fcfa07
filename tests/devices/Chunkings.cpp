/*
 * Lists the ways to cut one input: those from splits() first, then eight random ones, each named
 * after its seed.
 */
#include "Chunkings.h"

#include <QRandomGenerator>

QList<Split> chunkings(const QByteArray &input)
{
    QList<Split> result = splits(input);
    for (quint32 seed = 1; seed <= 8; ++seed) {
        QRandomGenerator random(seed);
        Split cut{QStringLiteral("random cuts, seed %1").arg(seed), {}};
        int at = 0;
        while (at < input.size()) {
            // bounded(n) gives 0 to n - 1, so a chunk has 1 to size / 3 bytes. qMax() keeps the
            // bound at 1 for inputs under three bytes, and mid() shortens the last chunk.
            const int size = 1 + random.bounded(qMax(1, input.size() / 3));
            cut.chunks.append(input.mid(at, size));
            at += size;
        }
        result.append(cut);
    }
    return result;
}
