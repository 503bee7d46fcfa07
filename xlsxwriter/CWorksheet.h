#pragma once

#include <string>

struct lxw_worksheet;

namespace SimpleXlsx {

class CWorkbook;

// One sheet of a workbook, written row by row: beginRow, addCell for each
// column from A on, endRow. Cells go straight to the underlying writer.
class CWorksheet
{
public:
    // Text cell; an empty text with the default style only skips a column.
    void addCell(const std::string &utf8, int style = 0);
    // Numeric cell.
    void addCell(double value, int style = 0);
    void beginRow();
    void endRow();

    // Rows started so far (the current row's number, from 1).
    int rowCount() const { return m_row; }

private:
    friend class CWorkbook;
    CWorksheet(CWorkbook *book, lxw_worksheet *sheet)
        : m_book(book)
        , m_sheet(sheet)
    {
    }
    CWorksheet(const CWorksheet &) = delete;
    CWorksheet &operator=(const CWorksheet &) = delete;

    bool nextCell(int &row, int &column);

    CWorkbook *m_book;
    lxw_worksheet *m_sheet;
    int m_row = 0;
    int m_column = 0;
    bool m_rowOpen = false;
};

} // namespace SimpleXlsx
