#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class QTemporaryDir;
struct lxw_workbook;

namespace SimpleXlsx {

class CWorksheet;

// Width of the columns colFrom..colTo (counted from 0).
struct ColumnWidth
{
    int colFrom;
    int colTo;
    float width;
};

// Writes one .xlsx workbook. Cells are kept by the underlying writer in a
// private temporary folder until save() packs them into the target file.
// One workbook serves one export.
class CWorkbook
{
public:
    // An empty author becomes the USERNAME environment variable, else "Unknown".
    explicit CWorkbook(const std::string &author = std::string());
    ~CWorkbook();
    CWorkbook(const CWorkbook &) = delete;
    CWorkbook &operator=(const CWorkbook &) = delete;

    // The sheet stays valid as long as the workbook.
    CWorksheet &addSheet(const std::string &title, const std::vector<ColumnWidth> &columnWidths);
    // Target name as UTF-8. False when a part or the packing failed.
    bool save(const std::string &fileName);

    QString lastError() const { return m_lastError; }
    QString author() const { return m_author; }
    // Title that the next addSheet would give a sheet asked for by that title.
    static QString sheetTitle(const QString &title);

private:
    friend class CWorksheet;
    void fail(const QString &error);

    QString m_author;
    QByteArray m_authorUtf8;
    std::unique_ptr<QTemporaryDir> m_tempDir;
    QByteArray m_tempDirPath;
    QByteArray m_bookPath;
    lxw_workbook *m_book = nullptr;
    std::vector<std::unique_ptr<CWorksheet>> m_sheets;
    QStringList m_titles;
    QString m_lastError;
    bool m_saved = false;
};

} // namespace SimpleXlsx
