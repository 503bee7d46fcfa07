#pragma once

#include <QJsonObject>
#include <QString>

// Outside checks of a written .xlsx: the archive and every XML part must
// be sound, and openpyxl reads back the first sheet.
namespace XlsxCheck {

// Empty when the archive tests fine and every XML part is well-formed;
// otherwise what failed.
QString archiveProblems(const QString &fileName);
// {"title", "sheets", "author", "widths": {letter: width}, "rows": [[[type, value], ...], ...]}
QJsonObject readBack(const QString &fileName);

} // namespace XlsxCheck
