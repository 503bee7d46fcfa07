#pragma once

#include <QList>
#include <QRectF>
#include <QString>

class QIODevice;

// A report definition as this program writes it in its ".lrxml" files:
// named SQL queries, and bands of text, line and box elements placed in
// millimetres. A small layout of our own, not a general report language:
//
//   <report title="..." orientation="portrait|landscape" margin="12">
//     <query name="doc">SELECT ... WHERE id = $V{id}</query>
//     <band type="title|detail|summary|pageFooter" query="lines" height="6">
//       <header height="7"> ...elements drawn above the rows and again on
//       every new page... </header>
//       <text x="0" y="0" w="80" h="6" size="9" bold="1" align="left|center|right"
//             format="number:2|date:dd.MM.yyyy">$D{lines.name} $V{id} $P{page}</text>
//       <line x1="0" y1="5" x2="186" y2="5"/>
//       <rect x="0" y="0" w="186" h="20"/>
//     </band>
//   </report>
//
// "$V{name}" in a query is a report variable, always passed as a bound
// value; in a text it is the variable's value. "$D{query.column}" is a value
// of the detail band's current row, or of the first row of another query.
// "$P{page}" is the page number.
class ReportTemplate
{
public:
    struct Element
    {
        enum Kind { Text, Line, Box };
        Kind kind = Text;
        QRectF rect;  // Text, Box: position and size; Line: from topLeft to bottomRight
        QString text;
        double size = 9;
        bool bold = false;
        bool italic = false;
        Qt::Alignment align = Qt::AlignLeft;
        QString format;
    };

    struct Band
    {
        enum Kind { Title, Detail, Summary, PageFooter };
        Kind kind = Summary;
        QString query;
        double height = 0;
        double headerHeight = 0;
        QList<Element> header;
        QList<Element> elements;
    };

    struct Query
    {
        QString name;
        QString sql;
    };

    bool load(QIODevice *device);
    bool loadFile(const QString &fileName);

    QString title() const { return m_title; }
    bool landscape() const { return m_landscape; }
    double margin() const { return m_margin; }
    const QList<Query> &queries() const { return m_queries; }
    const QList<Band> &bands() const { return m_bands; }
    QString lastError() const { return m_lastError; }

private:
    QString m_title;
    bool m_landscape = false;
    double m_margin = 12;
    QList<Query> m_queries;
    QList<Band> m_bands;
    QString m_lastError;
};
