#include "CWorksheet.h"

#include "CWorkbook.h"

#include <QDebug>
#include <QString>

#include <cmath>

#include <xlsxwriter.h>

namespace SimpleXlsx {

namespace {

const int cellTextMax = 32767;

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Readers turn "_xHHHH_" back into a character; a literal one in the text
// is protected by escaping its underscore.
bool looksLikeEscape(const std::string &text, size_t at)
{
    return at + 7 <= text.size() && text[at] == '_' && text[at + 1] == 'x' && isHex(text[at + 2])
        && isHex(text[at + 3]) && isHex(text[at + 4]) && isHex(text[at + 5]) && text[at + 6] == '_';
}

// Text as the file can hold it: valid UTF-8 without the characters XML
// forbids (control characters are escaped by the writer itself), literal
// escapes protected, at most the cell limit long. Most texts pass as they are.
bool cleanText(const std::string &text, std::string &out, bool &truncated)
{
    bool plain = true;
    for (size_t i = 0; i < text.size() && plain; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80 || c == '_' || c == 0)
            plain = false;
    }
    if (plain && text.size() <= size_t(cellTextMax))
        return false;

    QString decoded = QString::fromUtf8(text.data(), int(text.size()));
    for (QChar &c : decoded) {
        if (c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            c = QChar(QChar::ReplacementCharacter);
    }
    QVector<uint> points = decoded.toUcs4();
    truncated = points.size() > cellTextMax;
    if (truncated)
        points.resize(cellTextMax);
    const QByteArray utf8 = QString::fromUcs4(points.constData(), points.size()).toUtf8();
    out.clear();
    out.reserve(size_t(utf8.size()));
    const std::string valid(utf8.constData(), size_t(utf8.size()));
    for (size_t i = 0; i < valid.size(); ++i) {
        if (valid[i] == '\0') {
            out += "_x0000_";
            continue;
        }
        if (looksLikeEscape(valid, i))
            out += "_x005F";
        out += valid[i];
    }
    return true;
}

} // namespace

void CWorksheet::beginRow()
{
    if (m_rowOpen)
        endRow();
    ++m_row;
    m_column = 0;
    m_rowOpen = true;
}

void CWorksheet::endRow()
{
    m_rowOpen = false;
}

bool CWorksheet::nextCell(int &row, int &column)
{
    if (!m_rowOpen)
        beginRow();
    row = m_row - 1;
    column = m_column++;
    if (!m_sheet)
        return false;
    if (row >= LXW_ROW_MAX || column >= LXW_COL_MAX) {
        m_book->fail(QStringLiteral("Cell outside the sheet: row %1, column %2").arg(row + 1).arg(column + 1));
        return false;
    }
    return true;
}

void CWorksheet::addCell(const std::string &utf8, int style)
{
    Q_UNUSED(style) // no styles beyond the default one are defined
    if (utf8.empty()) {
        if (!m_rowOpen)
            beginRow();
        ++m_column;
        return;
    }
    int row = 0;
    int column = 0;
    if (!nextCell(row, column))
        return;
    std::string cleaned;
    bool truncated = false;
    const std::string &text = cleanText(utf8, cleaned, truncated) ? cleaned : utf8;
    if (truncated)
        qWarning() << "CWorksheet" << "text cut to" << cellTextMax << "characters in row" << row + 1
                   << "column" << column + 1;
    const lxw_error error = worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), text.c_str(), nullptr);
    if (error != LXW_NO_ERROR)
        m_book->fail(QStringLiteral("Row %1, column %2: %3").arg(row + 1).arg(column + 1).arg(QString::fromUtf8(lxw_strerror(error))));
}

void CWorksheet::addCell(double value, int style)
{
    // The file format has no NaN or infinity; as numbers they would make
    // the sheet unreadable.
    if (!std::isfinite(value)) {
        addCell(QString::number(value).toStdString(), style);
        return;
    }
    int row = 0;
    int column = 0;
    if (!nextCell(row, column))
        return;
    const lxw_error error = worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, nullptr);
    if (error != LXW_NO_ERROR)
        m_book->fail(QStringLiteral("Row %1, column %2: %3").arg(row + 1).arg(column + 1).arg(QString::fromUtf8(lxw_strerror(error))));
}

} // namespace SimpleXlsx
