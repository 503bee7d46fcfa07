/*
 * Joins a parsed template and a map of variables to a Qt printer. A template must be loaded before
 * printing or previewing, and variables set later than that call starts do not reach it. Both
 * outputs prepare the printer in setUp() and then go through render(), which reads the data and
 * paints; failures end up in m_lastError.
 */
#include "ReportEngine.h"

#include "ReportRenderer.h"

#include <QDebug>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>

ReportEngine::ReportEngine(QObject *parent)
    : QObject(parent)
{
}

bool ReportEngine::loadFromFile(const QString &fileName, bool)
{
    m_loaded = m_template.loadFile(fileName);
    m_lastError = m_loaded ? QString() : m_template.lastError();
    if (!m_loaded)
        qWarning() << "Izvjestaj" << fileName << m_lastError;
    return m_loaded;
}

void ReportEngine::setReportVariable(const QString &name, const QVariant &value)
{
    m_variables.insert(name, value);
}

// Has to run before painting starts, since the renderer takes the page height and resolution from
// the printer.
void ReportEngine::setUp(QPrinter *printer) const
{
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(m_template.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    const double margin = m_template.margin();
    printer->setPageMargins(QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter);
    printer->setDocName(m_template.title());
}

bool ReportEngine::render(QPrinter *printer)
{
    ReportRenderer renderer(m_template, m_variables);
    // The renderer is new for this call and holds no rows yet, so fetch() must come before its
    // render().
    if (!renderer.fetch()) {
        m_lastError = renderer.lastError();
        qCritical() << "Izvjestaj" << m_template.title() << m_lastError;
        return false;
    }
    m_pageCount = renderer.render(printer);
    // Zero pages means the painter could not start; a painted report has at least one page, even
    // without rows.
    if (m_pageCount == 0) {
        m_lastError = renderer.lastError();
        qCritical() << "Izvjestaj" << m_template.title() << m_lastError;
        return false;
    }
    emit rendered(m_pageCount);
    return true;
}

bool ReportEngine::printToPdf(const QString &fileName)
{
    if (!m_loaded) {
        m_lastError = QStringLiteral("definicija izvjestaja nije ucitana");
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    setUp(&printer);
    return render(&printer);
}

bool ReportEngine::previewReport(int)
{
    if (!m_loaded) {
        m_lastError = QStringLiteral("definicija izvjestaja nije ucitana");
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    setUp(&printer);
    // The data are read once before the window opens, so that a failing
    // query is reported instead of an empty preview.
    ReportRenderer probe(m_template, m_variables);
    if (!probe.fetch()) {
        m_lastError = probe.lastError();
        qCritical() << "Izvjestaj" << m_template.title() << m_lastError;
        return false;
    }
    QPrintPreviewDialog dialog(&printer);
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    dialog.setWindowTitle(m_template.title());
    bool ok = true;
    // The dialog asks for painting again when, for example, the page setup changes, and the
    // queries then run again. render() stands left of && so that it runs even after an earlier
    // failure, while one failure keeps ok false.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this, &ok](QPrinter *target) {
        ok = render(target) && ok;
    });
    dialog.exec();
    return ok;
}
