#pragma once

#include "ReportTemplate.h"

#include <QHash>
#include <QList>
#include <QSqlRecord>
#include <QVariantMap>

class QPagedPaintDevice;
class QPainter;

// Runs a template's queries with the report variables bound and lays its
// bands out page by page on a printer (a PDF file or the preview).
class ReportRenderer
{
public:
    ReportRenderer(const ReportTemplate &definition, const QVariantMap &variables);

    // Reads the rows of every query; false with the reason in lastError().
    bool fetch();
    // Paints every page; the device must already have its page size and
    // margins. Answers the number of pages.
    int render(QPagedPaintDevice *device);

    QString lastError() const { return m_lastError; }
    int rowCount(const QString &query) const { return m_rows.value(query).size(); }

private:
    struct Page
    {
        QPagedPaintDevice *device = nullptr;
        QPainter *painter = nullptr;
        double unit = 1;        // device pixels per millimetre
        double bottom = 0;      // where the page footer starts, mm
        double y = 0;           // next free line, mm
        int number = 1;
    };

    void drawElements(Page &page, const QList<ReportTemplate::Element> &elements, const QString &query,
                      const QSqlRecord *row);
    void drawFooter(Page &page);
    void newPage(Page &page);
    QString expand(const ReportTemplate::Element &element, const QString &query, const QSqlRecord *row,
                   int pageNumber) const;
    QString formatted(const QVariant &value, const QString &format) const;

    const ReportTemplate &m_definition;
    QVariantMap m_variables;
    QHash<QString, QList<QSqlRecord>> m_rows;
    QString m_lastError;
};
