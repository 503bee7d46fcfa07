/*
 * Parses a report definition in one pass over an XML stream. load() reads the root's attributes
 * and its queries and bands, readBand() reads a band with its optional header, and readElement()
 * reads one drawn element. Each reader must consume its element up to the end tag, because
 * readNextStartElement() relies on that to find the next sibling. Problems are raised on the
 * stream reader itself, so syntax errors and wrong content meet in the one check at the end of
 * load().
 */
#include "ReportTemplate.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

// A missing, empty or unreadable attribute gives the fallback: for a text, size="abc" becomes 9,
// while size="0" stays 0.
double number(const QXmlStreamAttributes &attributes, const char *name, double fallback = 0)
{
    const QStringRef text = attributes.value(QLatin1String(name));
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : fallback;
}

// The comparison is exact, so "TRUE" or "yes" counts as false.
bool flag(const QXmlStreamAttributes &attributes, const char *name)
{
    const QStringRef text = attributes.value(QLatin1String(name));
    return text == QLatin1String("1") || text == QLatin1String("true");
}

bool readElement(QXmlStreamReader &xml, ReportTemplate::Element &element)
{
    // The attributes are copied before the reader moves on, since reading to the end tag replaces
    // the current ones.
    const QXmlStreamAttributes a = xml.attributes();
    const QStringRef tag = xml.name();
    if (tag == QLatin1String("line")) {
        element.kind = ReportTemplate::Element::Line;
        // Built from two points, so a line running up or to the left gets a negative width or
        // height and still keeps both its ends.
        element.rect = QRectF(QPointF(number(a, "x1"), number(a, "y1")), QPointF(number(a, "x2"), number(a, "y2")));
        xml.skipCurrentElement();
        return true;
    }
    element.rect = QRectF(number(a, "x"), number(a, "y"), number(a, "w"), number(a, "h"));
    if (tag == QLatin1String("rect")) {
        element.kind = ReportTemplate::Element::Box;
        xml.skipCurrentElement();
        return true;
    }
    if (tag != QLatin1String("text")) {
        xml.raiseError(QStringLiteral("nepoznat element <%1>").arg(tag.toString()));
        return false;
    }
    element.kind = ReportTemplate::Element::Text;
    element.size = number(a, "size", 9);
    element.bold = flag(a, "bold");
    element.italic = flag(a, "italic");
    element.format = a.value(QLatin1String("format")).toString();
    const QStringRef align = a.value(QLatin1String("align"));
    // A missing or unknown align falls back to left.
    element.align = align == QLatin1String("right")    ? Qt::AlignRight
                    : align == QLatin1String("center") ? Qt::AlignHCenter
                                                       : Qt::AlignLeft;
    // Text inside nested tags is left out and reading ends behind the closing tag.
    element.text = xml.readElementText(QXmlStreamReader::SkipChildElements);
    return true;
}

// False means an error was raised here. True does not prove the XML well formed, because a syntax
// error also just ends the loops; the caller checks hasError().
bool readBand(QXmlStreamReader &xml, ReportTemplate::Band &band)
{
    const QXmlStreamAttributes a = xml.attributes();
    const QStringRef type = a.value(QLatin1String("type"));
    if (type == QLatin1String("title"))
        band.kind = ReportTemplate::Band::Title;
    else if (type == QLatin1String("detail"))
        band.kind = ReportTemplate::Band::Detail;
    else if (type == QLatin1String("summary"))
        band.kind = ReportTemplate::Band::Summary;
    else if (type == QLatin1String("pageFooter"))
        band.kind = ReportTemplate::Band::PageFooter;
    else {
        xml.raiseError(QStringLiteral("nepoznata vrsta trake \"%1\"").arg(type.toString()));
        return false;
    }
    band.query = a.value(QLatin1String("query")).toString();
    band.height = number(a, "height");
    if (band.kind == ReportTemplate::Band::Detail && band.query.isEmpty()) {
        xml.raiseError(QStringLiteral("traka detalja bez upita"));
        return false;
    }
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("header")) {
            band.headerHeight = number(xml.attributes(), "height");
            // Ends at the header's closing tag, after which the outer loop goes on with the band's
            // next child. With a second header the elements are added to the first ones and the
            // last height counts.
            while (xml.readNextStartElement()) {
                ReportTemplate::Element element;
                if (!readElement(xml, element))
                    return false;
                band.header.append(element);
            }
            continue;
        }
        ReportTemplate::Element element;
        if (!readElement(xml, element))
            return false;
        band.elements.append(element);
    }
    return true;
}

} // namespace

bool ReportTemplate::loadFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_lastError = file.fileName() + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return load(&file);
}

bool ReportTemplate::load(QIODevice *device)
{
    // Clearing first lets the same object load another definition without mixing the two.
    m_queries.clear();
    m_bands.clear();
    m_lastError.clear();
    QXmlStreamReader xml(device);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("report")) {
        m_lastError = QStringLiteral("nije definicija izvjestaja (nema <report>)");
        return false;
    }
    const QXmlStreamAttributes a = xml.attributes();
    m_title = a.value(QLatin1String("title")).toString();
    m_landscape = a.value(QLatin1String("orientation")) == QLatin1String("landscape");
    m_margin = number(a, "margin", 12);
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("query")) {
            Query query;
            query.name = xml.attributes().value(QLatin1String("name")).toString();
            query.sql = xml.readElementText().trimmed();
            // raiseError() only marks the reader and does not leave the block; the hasError()
            // check below ends the loop.
            if (query.name.isEmpty())
                xml.raiseError(QStringLiteral("upit bez naziva"));
            m_queries.append(query);
        } else if (xml.name() == QLatin1String("band")) {
            Band band;
            if (readBand(xml, band))
                m_bands.append(band);
        } else {
            xml.raiseError(QStringLiteral("nepoznat element <%1>").arg(xml.name().toString()));
        }
        if (xml.hasError())
            break;
    }
    // The loop ends the same way at the closing report tag and at a syntax error, so the error
    // state has to be asked for here.
    if (xml.hasError()) {
        m_lastError = QStringLiteral("red %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
        return false;
    }
    return true;
}
