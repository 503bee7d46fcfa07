#include "Splits.h"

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
