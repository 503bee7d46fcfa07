#include "CWorkbook.h"

#include "CWorksheet.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>

#include <xlsxwriter.h>

#include <cmath>

namespace SimpleXlsx {

namespace {

const int sheetTitleMax = 31;

QString defaultAuthor()
{
    const QString user = qEnvironmentVariable("USERNAME");
    return user.isEmpty() ? QStringLiteral("Unknown") : user;
}

// Cuts at a code point, never inside a surrogate pair.
QString leftCodePoints(const QString &text, int count)
{
    const QVector<uint> points = text.toUcs4();
    if (points.size() <= count)
        return text;
    return QString::fromUcs4(points.constData(), count);
}

// libxlsxwriter treats a width as characters and adds Excel's cell padding
// (5 px at 7 px a digit) before writing it; the file should carry the
// width as given, so the padding is taken off first.
double writerWidth(double width)
{
    const double digit = 7.0;
    const double padding = 5.0;
    if (width < 1.0 + padding / digit)
        return width;
    return std::round(width * digit - padding) / digit;
}

} // namespace

CWorkbook::CWorkbook(const std::string &author)
    : m_author(QString::fromStdString(author))
{
    if (m_author.isEmpty())
        m_author = defaultAuthor();
    m_authorUtf8 = m_author.toUtf8();

    // A private folder (mode 0700, random suffix) rather than a guessable
    // name in the shared temp folder.
    const QString prefix = QStringLiteral("%1/xlsx_%2_%3_XXXXXX")
                               .arg(QDir::tempPath())
                               .arg(quintptr(QThread::currentThreadId()))
                               .arg(QDateTime::currentMSecsSinceEpoch());
    m_tempDir.reset(new QTemporaryDir(prefix));
    if (!m_tempDir->isValid()) {
        fail(QStringLiteral("Cannot create temporary folder %1: %2").arg(prefix, m_tempDir->errorString()));
        return;
    }
    m_tempDirPath = QFile::encodeName(m_tempDir->path());
    m_bookPath = QFile::encodeName(m_tempDir->filePath(QStringLiteral("book.xlsx")));

    lxw_workbook_options options = {};
    options.constant_memory = LXW_FALSE;
    options.tmpdir = m_tempDirPath.data();
    options.use_zip64 = LXW_TRUE;
    m_book = workbook_new_opt(m_bookPath.constData(), &options);
    if (!m_book) {
        fail(QStringLiteral("Cannot start workbook in %1").arg(m_tempDir->path()));
        return;
    }
    lxw_doc_properties properties = {};
    properties.author = m_authorUtf8.data();
    workbook_set_properties(m_book, &properties);
}

CWorkbook::~CWorkbook()
{
    if (m_book) {
        // Never saved: release the writer without packing anything.
        lxw_workbook_free(m_book);
        m_book = nullptr;
    }
}

void CWorkbook::fail(const QString &error)
{
    // The first error is the cause; later ones follow from it.
    if (!m_lastError.isEmpty())
        return;
    m_lastError = error;
    qWarning() << "CWorkbook" << error;
}

QString CWorkbook::sheetTitle(const QString &title)
{
    QString result = title;
    for (QChar &c : result) {
        switch (c.unicode()) {
        case '*': case ':': case '/': case '?': case '[': case '\\': case ']':
            c = QLatin1Char('_');
            break;
        default:
            break;
        }
    }
    result = leftCodePoints(result, sheetTitleMax);
    // The format forbids a title that starts or ends with an apostrophe.
    if (result.startsWith(QLatin1Char('\'')))
        result[0] = QLatin1Char('_');
    if (result.endsWith(QLatin1Char('\'')))
        result[result.size() - 1] = QLatin1Char('_');
    return result;
}

CWorksheet &CWorkbook::addSheet(const std::string &title, const std::vector<ColumnWidth> &columnWidths)
{
    QString name = sheetTitle(QString::fromStdString(title));
    if (name.isEmpty())
        name = QStringLiteral("Sheet%1").arg(m_sheets.size() + 1);
    // Titles must differ regardless of case.
    const QString base = name;
    for (int n = 2; m_titles.contains(name, Qt::CaseInsensitive); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        name = leftCodePoints(base, sheetTitleMax - suffix.size()) + suffix;
    }

    lxw_worksheet *sheet = nullptr;
    if (m_book) {
        const QByteArray utf8 = name.toUtf8();
        sheet = workbook_add_worksheet(m_book, utf8.constData());
        if (!sheet)
            fail(QStringLiteral("Cannot add sheet \"%1\"").arg(name));
    }
    if (sheet) {
        m_titles.append(name);
        for (const ColumnWidth &width : columnWidths) {
            const lxw_error error = worksheet_set_column(sheet, lxw_col_t(width.colFrom), lxw_col_t(width.colTo),
                                                         writerWidth(double(width.width)), nullptr);
            if (error != LXW_NO_ERROR)
                fail(QStringLiteral("Column width %1-%2: %3")
                         .arg(width.colFrom).arg(width.colTo).arg(QString::fromUtf8(lxw_strerror(error))));
        }
    }
    m_sheets.emplace_back(new CWorksheet(this, sheet));
    return *m_sheets.back();
}

bool CWorkbook::save(const std::string &fileName)
{
    const QString target = QString::fromStdString(fileName);
    if (target.isEmpty()) {
        fail(QStringLiteral("Empty file name"));
        return false;
    }
    if (!m_book) {
        fail(m_saved ? QStringLiteral("Workbook already saved") : QStringLiteral("Workbook not started"));
        return false;
    }
    for (auto &sheet : m_sheets)
        sheet->endRow();

    const lxw_error error = workbook_close(m_book);
    m_book = nullptr;
    m_saved = true;
    if (error != LXW_NO_ERROR) {
        fail(QStringLiteral("Packing failed: %1").arg(QString::fromUtf8(lxw_strerror(error))));
        return false;
    }
    // Cells that could not be written make the file incomplete: not a success.
    if (!m_lastError.isEmpty())
        return false;

    // The finished file replaces the target in one step, so a failed copy
    // leaves an earlier file of that name intact.
    QFile packed(QFile::decodeName(m_bookPath));
    if (!packed.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Cannot read %1: %2").arg(packed.fileName(), packed.errorString()));
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
        return false;
    }
    QByteArray chunk;
    while (!(chunk = packed.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            fail(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        fail(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
        return false;
    }
    return true;
}

} // namespace SimpleXlsx
