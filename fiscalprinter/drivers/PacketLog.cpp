/*
 * Formats one packet as an HTML log line and appends it to the log widget.
 */
#include "PacketLog.h"

#include "TimeSource.h"

#include <QPlainTextEdit>

namespace PacketLog {

QString line(const QByteArray &packet, bool sent)
{
    QString text = TimeSource::now().toString(QStringLiteral("'<u>'HH:mm:ss.zzz'</u>'\t"));
    if (sent)
        text += QStringLiteral(" >> ");
    // Cut before decoding; without a zero byte the whole packet is shown.
    const int zero = packet.indexOf('\0');
    text += QString::fromUtf8(zero < 0 ? packet : packet.left(zero)).toHtmlEscaped();
    return text;
}

void append(QPlainTextEdit *log, const QByteArray &packet, bool sent)
{
    log->appendHtml(line(packet, sent));
}

} // namespace PacketLog
