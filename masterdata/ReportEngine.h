#pragma once

#include "ReportTemplate.h"

#include <QObject>
#include <QVariantMap>

class QPrinter;

// The report engine of this program: loads a ".lrxml" template, takes the
// report variables, and shows a print preview or writes a PDF file through
// Qt's print support.
class ReportEngine : public QObject
{
    Q_OBJECT

public:
    explicit ReportEngine(QObject *parent = nullptr);

    // The second argument is kept for callers written for other engines;
    // templates are always read whole.
    bool loadFromFile(const QString &fileName, bool autoLoadPreview = false);
    void setReportVariable(const QString &name, const QVariant &value);
    QVariant reportVariable(const QString &name) const { return m_variables.value(name); }

    // Modal preview named "ReportPreview"; false when the data could not be
    // read. The hints of other engines' preview windows have no meaning here.
    bool previewReport(int hints = 0);
    bool printToPdf(const QString &fileName);

    QString lastError() const { return m_lastError; }
    // Pages of the last rendering.
    int pageCount() const { return m_pageCount; }

signals:
    void rendered(int pages);

private:
    bool render(QPrinter *printer);
    void setUp(QPrinter *printer) const;

    ReportTemplate m_template;
    bool m_loaded = false;
    QVariantMap m_variables;
    QString m_lastError;
    int m_pageCount = 0;
};
