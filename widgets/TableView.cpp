/*
 * Hides table columns that show no value and exports the model to an .xlsx file. exportData
 * settles the file name, from a dynamic property or a dialog, and hands it to writeWorkbook, which
 * copies headers and display values cell by cell and lets isNumeric choose between number and
 * text. The export reads the model, not the view, so columns hidden by hideEmptyColumns are still
 * written. Failures are logged and end the export without a message box.
 */
#include "TableView.h"

#include "CWorkbook.h"
#include "CWorksheet.h"

#include <QAction>
#include <QDebug>
#include <QDesktopServices>
#include <QFileDialog>
#include <QIcon>
#include <QStandardPaths>
#include <QUrl>

#include <cmath>

// Resources of a static library are registered on first use.
static void initTableViewResources()
{
    Q_INIT_RESOURCE(tableview);
}

TableView::TableView(QWidget *parent)
    : QTableView(parent)
{
    static const bool registered = (initTableViewResources(), true);
    Q_UNUSED(registered)
}

void TableView::setSaveName(QString saveName)
{
    if (m_saveName == saveName)
        return;
    m_saveName = saveName;
    emit saveNameChanged(saveName);
}

void TableView::addExportAction()
{
    auto *action = new QAction(QIcon(QStringLiteral(":/RES/excel.png")), QStringLiteral("Sačuvaj kao Excell (.xlsx)"), this);
    connect(action, &QAction::triggered, this, &TableView::exportData);
    addAction(action);
}

// A column stays visible as soon as one row has a valid, non-null value; with no rows every column
// is hidden. The result is not kept up to date, so call this again after the model changes.
void TableView::hideEmptyColumns()
{
    QAbstractItemModel *m = model();
    if (!m)
        return;
    const int rows = m->rowCount();
    for (int column = m->columnCount() - 1; column >= 0; --column) {
        bool hasValue = false;
        for (int row = 0; row < rows && !hasValue; ++row) {
            const QVariant value = m->index(row, column).data(Qt::DisplayRole);
            hasValue = value.isValid() && !value.isNull();
        }
        setColumnHidden(column, !hasValue);
    }
}

// Only values the model holds as numbers become number cells: texts such
// as "0012", account numbers or "inf" would lose their meaning as numbers.
bool TableView::isNumeric(const QVariant &value)
{
    switch (int(value.type())) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        // Beyond 2^53 a double no longer holds every digit.
        const double limit = 9007199254740992.0;
        const double number = value.toDouble();
        return std::fabs(number) <= limit;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(value.toDouble());
    default:
        // Booleans, dates and strings go out as text; an invalid value becomes an empty string,
        // which leaves its cell blank.
        return false;
    }
}

bool TableView::writeWorkbook(const QString &fileName)
{
    QAbstractItemModel *m = model();
    SimpleXlsx::CWorkbook book("me");
    std::vector<SimpleXlsx::ColumnWidth> widths;
    // Columns count from 0, so this sets the width of the fourth one only.
    widths.push_back({3, 3, 20.0f});
    SimpleXlsx::CWorksheet &sheet = book.addSheet("Sheet", widths);

    // Every row the window lists, also those of a model that reads its rows
    // in pages and has not yet read them all.
    while (m && m->canFetchMore(QModelIndex()))
        m->fetchMore(QModelIndex());
    // Counted only after the fetch loop, since fetching can raise the row count.
    const int columns = m ? m->columnCount() : 0;
    const int rows = m ? m->rowCount() : 0;
    sheet.beginRow();
    for (int column = 0; column < columns; ++column)
        sheet.addCell(m->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(), 0);
    sheet.endRow();

    for (int row = 0; row < rows; ++row) {
        sheet.beginRow();
        for (int column = 0; column < columns; ++column) {
            const QVariant value = m->index(row, column).data(Qt::DisplayRole);
            if (isNumeric(value))
                sheet.addCell(value.toDouble(), 0);
            else
                sheet.addCell(value.toString().toStdString(), 0);
        }
        sheet.endRow();
    }
    // Also false when a single cell failed earlier; lastError then holds the first failure.
    const bool saved = book.save(fileName.toStdString());
    if (!saved)
        qCritical() << objectName() << "xlsx:" << book.lastError();
    return saved;
}

void TableView::exportData()
{
    QString fileName;
    // With "file" set to daily, the export goes to daily.xlsx in the download folder without
    // asking.
    const QVariant fixed = property("file");
    if (fixed.isValid()) {
        fileName = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + QStringLiteral("/")
            + fixed.toString() + QStringLiteral(".xlsx");
    } else {
        fileName = QFileDialog::getSaveFileName(this, tr("Save File"), QStringLiteral("./") + m_saveName + QStringLiteral(".xlsx"),
                                                tr("Excel (*.xlsx)"));
    }
    qDebug() << objectName() << "Saving to " << fileName;
    // A cancelled dialog returns an empty name.
    if (fileName.isEmpty())
        return;
    if (!model()) {
        qCritical() << objectName() << "Greška čuvanja " << fileName << "(no model)";
        return;
    }
    if (!writeWorkbook(fileName)) {
        qCritical().noquote() << QStringLiteral("Greška čuvanja ") + fileName;
        return;
    }
    // Only the presence of the property counts: even a value of false opens the file.
    if (property("open").isValid())
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}
