#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// Frames and encodings made by the python script datecs_frame.py, which
// is written from the protocol description and shares no code with the
// program.
namespace DatecsOracle {

// One output per request line; an empty list when python failed.
QList<QByteArray> run(const QStringList &requests);

QString requestLine(quint8 sequence, quint8 code, const QByteArray &data);
QString replyLine(quint8 sequence, quint8 code, const QByteArray &data, const QByteArray &status);
QString encodeLine(const QString &codec, const QString &text);

} // namespace DatecsOracle
