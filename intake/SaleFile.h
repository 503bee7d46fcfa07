#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The text of a sale file, apart from any receipt: lines ending in a line
// feed (a carriage return before it dropped), read up to the first empty
// line, each split into comma-separated fields where commas inside double
// quotes do not count, a field in double quotes losing them.
namespace SaleFile {

// Larger files are no sale of this format.
constexpr qint64 maxSize = 1024 * 1024;

// The lines before the first empty one. A last line without a line feed
// is a line all the same, whole.
QList<QByteArray> lines(const QByteArray &content);

// The fields of one line, decoded as UTF-8 up to its first NUL byte.
QStringList fields(const QByteArray &line);

} // namespace SaleFile
