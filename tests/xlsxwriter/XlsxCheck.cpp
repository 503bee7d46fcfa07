/*
 * Checks a written .xlsx with programs other than the writer itself, so a mistake in the writer
 * cannot hide behind matching reading code. archiveProblems() tests the whole archive, lists its
 * parts, then pipes each XML part from unzip into xmllint. readBack() runs a Python script over
 * the first sheet and turns its JSON output into a QJsonObject. Both go through TestEnv::run and
 * judge each run by its exit code first.
 */
#include "XlsxCheck.h"

#include "TestEnv.h"

#include <QJsonDocument>

namespace XlsxCheck {

QString archiveProblems(const QString &fileName)
{
    // Starts as a failure, so a run that leaves it untouched is not taken for success.
    int code = -1;
    const QByteArray test = TestEnv::run(QStringLiteral("unzip"), {QStringLiteral("-t"), fileName}, {}, &code);
    if (code != 0)
        return QStringLiteral("unzip -t: ") + QString::fromUtf8(test);
    const QStringList parts = QString::fromUtf8(TestEnv::run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), fileName}, {}, &code))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // An empty list must fail here: the loop below would find nothing wrong and return the empty
    // text that means success.
    if (code != 0 || parts.isEmpty())
        return QStringLiteral("unzip -Z1 failed");
    QString problems;
    for (const QString &part : parts) {
        if (!part.endsWith(QLatin1String(".xml")) && !part.endsWith(QLatin1String(".rels")))
            continue;
        // unzip reads names as patterns: "[" must be quoted.
        QString pattern = part;
        // "[Content_Types].xml" becomes "[[]Content_Types].xml": a set holding just "[", after
        // which the lone "]" is literal.
        pattern.replace(QLatin1String("["), QLatin1String("[[]"));
        const QByteArray xml = TestEnv::run(QStringLiteral("unzip"), {QStringLiteral("-p"), fileName, pattern}, {}, &code);
        // An extracted but empty part is a failure too, since XML needs a root element.
        if (code != 0 || xml.isEmpty()) {
            problems += part + QStringLiteral(": cannot extract\n");
            continue;
        }
        int lint = -1;
        const QByteArray out = TestEnv::run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")}, xml, &lint);
        if (lint != 0)
            problems += part + QStringLiteral(": ") + QString::fromUtf8(out) + QLatin1Char('\n');
    }
    return problems;
}

QJsonObject readBack(const QString &fileName)
{
    // Each cell becomes [type name, value]. Values that are not None, numbers or text, such as
    // dates, go through str() because JSON cannot hold them. iter_rows fills gaps with None cells,
    // so list positions equal column positions.
    static const char script[] = R"PY(
import json, sys
import openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
rows = []
for row in sheet.iter_rows():
    rows.append([[type(c.value).__name__, c.value if c.value is None or isinstance(c.value, (int, float, str)) else str(c.value)] for c in row])
widths = {k: v.width for k, v in sheet.column_dimensions.items() if v.customWidth}
print(json.dumps({"title": sheet.title, "sheets": book.sheetnames, "author": book.properties.creator,
                  "widths": widths, "rows": rows}))
)PY";
    int code = -1;
    const QByteArray out = TestEnv::run(TestEnv::python(), {QStringLiteral("-c"), QString::fromLatin1(script), fileName}, {}, &code);
    if (code != 0)
        return QJsonObject{{QStringLiteral("error"), QString::fromUtf8(out)}};
    // Output that is not JSON yields an empty object without the "error" key.
    return QJsonDocument::fromJson(out).object();
}

} // namespace XlsxCheck
