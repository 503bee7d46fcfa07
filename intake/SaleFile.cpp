#include "SaleFile.h"

namespace SaleFile {

QList<QByteArray> lines(const QByteArray &content)
{
    QList<QByteArray> result;
    int start = 0;
    while (start < content.size()) {
        int end = content.indexOf('\n', start);
        const bool fed = end >= 0;
        if (!fed)
            end = content.size();
        QByteArray line = content.mid(start, end - start);
        // Text mode: CR LF reads as LF.
        if (fed && line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            break;
        result << line;
        start = end + 1;
    }
    return result;
}

QStringList fields(const QByteArray &line)
{
    const int nul = line.indexOf('\0');
    const QString text = QString::fromUtf8(nul >= 0 ? line.left(nul) : line);
    // A comma counts when an even number of quotes follows it to the end
    // of the line: counted once, not looked ahead from every comma.
    int after = text.count(QLatin1Char('"'));
    QStringList parts;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            --after;
        } else if (c == QLatin1Char(',') && after % 2 == 0) {
            parts << text.mid(start, i - start);
            start = i + 1;
        }
    }
    parts << text.mid(start);
    for (QString &part : parts) {
        if (part.startsWith(QLatin1Char('"')) && part.endsWith(QLatin1Char('"')))
            part = part.mid(1, part.size() - 2);
    }
    return parts;
}

} // namespace SaleFile
