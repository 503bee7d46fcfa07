/*
 * Builds request lines for the python script, runs it once for a whole batch and turns its hex
 * output back into bytes. Numbers are written in hex and text as UTF-8 in hex, and a lone dash
 * stands for empty bytes in both directions.
 */
#include "DatecsOracle.h"

#include "TestEnv.h"

namespace {

QString hexOrDash(const QByteArray &bytes)
{
    return bytes.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(bytes.toHex());
}

} // namespace

namespace DatecsOracle {

QList<QByteArray> run(const QStringList &requests)
{
    QByteArray out;
    QList<QByteArray> results;
    // An oracle that did not run fails the test with its reason.
    if (!TestEnv::runReference("tests/fiscalprinter/drivers/datecs_frame.py", {}, requests.join('\n').toLatin1() + '\n', &out))
        return results;
    for (const QByteArray &line : out.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // A blank line, like the one after the final newline, is no result. An empty result comes
        // as a dash and so keeps its place.
        if (trimmed.isEmpty())
            continue;
        results.append(trimmed == "-" ? QByteArray() : QByteArray::fromHex(trimmed));
    }
    return results;
}

QString requestLine(quint8 sequence, quint8 code, const QByteArray &data)
{
    return QStringLiteral("request %1 %2 %3").arg(sequence, 0, 16).arg(code, 0, 16).arg(hexOrDash(data));
}

QString replyLine(quint8 sequence, quint8 code, const QByteArray &data, const QByteArray &status)
{
    return QStringLiteral("reply %1 %2 %3 %4")
        .arg(sequence, 0, 16).arg(code, 0, 16).arg(hexOrDash(data), hexOrDash(status));
}

QString encodeLine(const QString &codec, const QString &text)
{
    return QStringLiteral("encode %1 %2").arg(codec, hexOrDash(text.toUtf8()));
}

} // namespace DatecsOracle
