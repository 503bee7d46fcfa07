/*
 * Turns a template and its variables into painted pages in two steps. fetch() runs the queries and
 * keeps their rows in memory by query name; render() then walks the bands in template order and
 * moves page.y down in millimetres, starting a new page when a band does not fit. Texts are
 * expanded while they are drawn, from the current row, the variables and the page number. fetch()
 * must have succeeded first, since render() reads nothing from the database itself.
 */
#include "ReportRenderer.h"

#include "Baza.h"
#include "StoredTime.h"

#include <QDateTime>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QRegularExpression &variablePattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\$V\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
    return pattern;
}

// Group 1 is the kind, group 2 the name or query, group 3 the column after the dot:
// "$D{lines.name}" gives D, lines and name.
const QRegularExpression &fieldPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("\\$([VDP])\\{([A-Za-z_][A-Za-z0-9_]*)(?:\\.([A-Za-z_][A-Za-z0-9_]*))?\\}"));
    return pattern;
}

} // namespace

ReportRenderer::ReportRenderer(const ReportTemplate &definition, const QVariantMap &variables)
    : m_definition(definition)
    , m_variables(variables)
{
}

bool ReportRenderer::fetch()
{
    m_rows.clear();
    for (const ReportTemplate::Query &definition : m_definition.queries()) {
        // Every "$V{...}" becomes a placeholder: variables are values bound
        // to the statement, never part of its text.
        QString sql = definition.sql;
        QVariantList values;
        QRegularExpressionMatch match;
        int from = 0;
        while ((match = variablePattern().match(sql, from)).hasMatch()) {
            const QString name = match.captured(1);
            if (!m_variables.contains(name)) {
                m_lastError = QStringLiteral("upit %1: nepoznata promjenljiva %2").arg(definition.name, name);
                return false;
            }
            // Placeholders are positional, so a variable used twice is appended twice, in the
            // order of the text.
            values.append(m_variables.value(name));
            sql.replace(match.capturedStart(), match.capturedLength(), QStringLiteral("?"));
            // The search goes on behind the new "?": in "id = $V{id}" the match starts at 5, the
            // text becomes "id = ?" and from is 6.
            from = match.capturedStart() + 1;
        }
        QSqlQuery query = sqlQuery(Baza::instance()->database());
        // Records are copied into m_rows as they come, so the cursor never has to go back.
        query.setForwardOnly(true);
        bool ran = query.prepare(sql);
        if (ran) {
            for (const QVariant &v : qAsConst(values))
                query.addBindValue(v);
            ran = execQuery(query);
        }
        if (!ran) {
            m_lastError = QStringLiteral("upit %1: %2").arg(definition.name, query.lastError().text());
            return false;
        }
        // The [] operator creates the entry even if no row follows. That lets the band check below
        // tell a query without rows, which is fine, from one that does not exist.
        QList<QSqlRecord> &rows = m_rows[definition.name];
        const QString driver = StoredTime::driverName(query.driver());
        while (query.next()) {
            QSqlRecord row = query.record();
            // A date-time the driver made reads as local time, as texts do below.
            for (int i = 0; i < row.count(); ++i) {
                if (row.value(i).userType() == QMetaType::QDateTime)
                    row.setValue(i, StoredTime::read(driver, row.value(i)));
            }
            rows.append(row);
        }
    }
    for (const ReportTemplate::Band &band : m_definition.bands()) {
        if (band.kind == ReportTemplate::Band::Detail && !m_rows.contains(band.query)) {
            m_lastError = QStringLiteral("traka detalja trazi nepostojeci upit %1").arg(band.query);
            return false;
        }
    }
    return true;
}

QString ReportRenderer::formatted(const QVariant &value, const QString &format) const
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (format.startsWith(QLatin1String("number:")))
        return QString::number(value.toDouble(), 'f', format.mid(7).toInt());
    if (format.startsWith(QLatin1String("date:"))) {
        // Printed in local time, whatever form the text was stored in.
        const QDateTime moment = value.userType() == QMetaType::QDateTime ? value.toDateTime().toLocalTime()
                                                                            : StoredTime::parse(value.toString());
        // A text that cannot be read as a date is printed unchanged rather than dropped.
        return moment.isValid() ? moment.toString(format.mid(5)) : value.toString();
    }
    return value.toString();
}

QString ReportRenderer::expand(const ReportTemplate::Element &element, const QString &query, const QSqlRecord *row,
                               int pageNumber) const
{
    QString text;
    int last = 0;
    QRegularExpressionMatchIterator it = fieldPattern().globalMatch(element.text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Copies the literal text between the previous placeholder and this one; the rest after
        // the last placeholder follows behind the loop.
        text += element.text.midRef(last, match.capturedStart() - last);
        last = match.capturedEnd();
        const QChar kind = match.captured(1).at(0);
        if (kind == QLatin1Char('P')) {
            text += QString::number(pageNumber);
        } else if (kind == QLatin1Char('V')) {
            text += formatted(m_variables.value(match.captured(2)), element.format);
        } else {
            const QString source = match.captured(2);
            const QString column = match.captured(3);
            const QSqlRecord *record = nullptr;
            // The band's own row wins. Headers, titles and footers pass no row, so there a query's
            // first row is used; a query without rows or an unknown column prints nothing.
            if (source == query && row)
                record = row;
            else if (!m_rows.value(source).isEmpty())
                record = &m_rows.find(source)->first();
            if (record && record->contains(column))
                text += formatted(record->value(column), element.format);
        }
    }
    text += element.text.midRef(last);
    return text;
}

void ReportRenderer::drawElements(Page &page, const QList<ReportTemplate::Element> &elements, const QString &query,
                                  const QSqlRecord *row)
{
    QPainter &p = *page.painter;
    // Element positions count from the top of the band, in millimetres. At 1200 dpi unit is about
    // 47.24, so x = 10 lands near pixel 472.
    const auto at = [&page](double x, double y) { return QPointF(x * page.unit, (page.y + y) * page.unit); };
    for (const ReportTemplate::Element &element : elements) {
        switch (element.kind) {
        case ReportTemplate::Element::Line:
            p.drawLine(at(element.rect.left(), element.rect.top()), at(element.rect.right(), element.rect.bottom()));
            break;
        case ReportTemplate::Element::Box:
            p.drawRect(QRectF(at(element.rect.left(), element.rect.top()),
                              at(element.rect.right(), element.rect.bottom())));
            break;
        case ReportTemplate::Element::Text: {
            // The painter keeps its font from one text to the next, so size, bold and italic are
            // all set again for this one.
            QFont font = p.font();
            font.setPointSizeF(element.size);
            font.setBold(element.bold);
            font.setItalic(element.italic);
            p.setFont(font);
            const QRectF box(at(element.rect.left(), element.rect.top()),
                             at(element.rect.right(), element.rect.bottom()));
            p.drawText(box, int(element.align | Qt::AlignVCenter | Qt::TextWordWrap),
                       expand(element, query, row, page.number));
            break;
        }
        }
    }
}

void ReportRenderer::drawFooter(Page &page)
{
    for (const ReportTemplate::Band &band : m_definition.bands()) {
        if (band.kind != ReportTemplate::Band::PageFooter)
            continue;
        // The elements are placed from page.y, which is moved to the footer's upper edge for the
        // drawing and then put back, so the body position is not lost. Several footer bands share
        // that same edge.
        const double y = page.y;
        page.y = page.bottom;
        drawElements(page, band.elements, QString(), nullptr);
        page.y = y;
    }
}

void ReportRenderer::newPage(Page &page)
{
    // The footer comes first: after newPage() the painter draws on the next sheet, and the number
    // must still be that of the finished page.
    drawFooter(page);
    page.device->newPage();
    page.y = 0;
    ++page.number;
}

int ReportRenderer::render(QPagedPaintDevice *device)
{
    QPainter painter;
    if (!painter.begin(device)) {
        m_lastError = QStringLiteral("stampac se ne moze otvoriti");
        return 0;
    }
    Page page;
    page.device = device;
    page.painter = &painter;
    // An inch is 25.4 mm. The vertical resolution serves both axes.
    page.unit = device->logicalDpiY() / 25.4;
    const double pageHeight = device->height() / page.unit;
    double footer = 0;
    for (const ReportTemplate::Band &band : m_definition.bands()) {
        // The tallest footer decides the space kept free: with 273 mm printable and footers of 5
        // and 8 mm, the body ends at 265.
        if (band.kind == ReportTemplate::Band::PageFooter)
            footer = qMax(footer, band.height);
    }
    page.bottom = pageHeight - footer;

    // The small tolerance keeps rounding in the summed heights from pushing out a band that fills
    // the page exactly.
    const auto fits = [&page](double height) { return page.y + height <= page.bottom + 1e-6; };
    for (const ReportTemplate::Band &band : m_definition.bands()) {
        switch (band.kind) {
        case ReportTemplate::Band::PageFooter:
            break;
        case ReportTemplate::Band::Detail: {
            const QList<QSqlRecord> rows = m_rows.value(band.query);
            if (!band.header.isEmpty()) {
                // Room is asked for the header and one row together, so that a header is not left
                // alone at the foot of a page.
                if (!fits(band.headerHeight + band.height) && page.y > 0)
                    newPage(page);
                drawElements(page, band.header, band.query, nullptr);
                page.y += band.headerHeight;
            }
            for (const QSqlRecord &row : rows) {
                // With a header of 7, rows of 6 and the bottom at 265, a page that starts with the
                // header takes 43 rows (7 + 43 * 6 = 265) and the 44th goes on. The second
                // condition keeps a row too tall for any page from leaving a page with nothing but
                // the header before it.
                if (!fits(band.height) && page.y > band.headerHeight) {
                    newPage(page);
                    drawElements(page, band.header, band.query, nullptr);
                    page.y += band.headerHeight;
                }
                drawElements(page, band.elements, band.query, &row);
                page.y += band.height;
            }
            break;
        }
        // Title and summary bands are treated alike; their place in the template decides where
        // they print. On an untouched page even a band that is too tall is drawn, since a new page
        // would give it no more room.
        default:
            if (!fits(band.height) && page.y > 0)
                newPage(page);
            drawElements(page, band.elements, QString(), nullptr);
            page.y += band.height;
            break;
        }
    }
    // newPage() draws the footer of the page it closes, so the last page still needs its own.
    drawFooter(page);
    painter.end();
    return page.number;
}
