#pragma once

#include <QByteArray>
#include <QString>

class QPlainTextEdit;

// The traffic log line of the diagnostic windows: the time of day,
// underlined, a tab, " >> " for what was sent, and the packet as text up
// to its first zero byte. The packet's bytes come from a device: they are
// escaped before they reach the log's HTML, so a "<" or "&" shows as
// itself and cannot format or hide the rest of the line.
namespace PacketLog {

QString line(const QByteArray &packet, bool sent);
void append(QPlainTextEdit *log, const QByteArray &packet, bool sent);

} // namespace PacketLog
