/*
 * Turns a DOM subtree into the exact bytes that are digested and signed. write opens a UTF-8
 * stream and calls writeNode for the node and its following siblings; writeNode then recurses
 * through the children. Text and attribute values go through separate escaping, because the
 * canonical form treats them differently.
 */
#include "DomCanonicalWriter.h"

#include <QDomNamedNodeMap>
#include <QMap>
#include <QTextStream>

const char *const DomCanonicalWriter::signatureNamespace = "http://www.w3.org/2000/09/xmldsig#";

namespace {

// A carriage return is written as a character reference because a parser would otherwise turn it
// into a line feed, and the digest would no longer match.
QString escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '\r': out += QLatin1String("&#xD;"); break;
        default: out += c;
        }
    }
    return out;
}

// Tabs and line breaks are escaped here since a parser turns raw ones in an attribute into spaces.
// Unlike in text, '>' stays as it is.
QString escapeAttribute(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\t': out += QLatin1String("&#x9;"); break;
        case '\n': out += QLatin1String("&#xA;"); break;
        case '\r': out += QLatin1String("&#xD;"); break;
        default: out += c;
        }
    }
    return out;
}

void writeAttribute(QTextStream &stream, const QString &name, const QString &value)
{
    stream << ' ' << name << "=\"" << escapeAttribute(value) << '"';
}

} // namespace

DomCanonicalWriter::DomCanonicalWriter() = default;

QByteArray DomCanonicalWriter::write(const QDomNode &node) const
{
    QByteArray out;
    if (node.isNull())
        return out;
    QTextStream stream(&out, QIODevice::WriteOnly);
    stream.setCodec("UTF-8");
    stream.setGenerateByteOrderMark(false);
    for (QDomNode n = node; !n.isNull(); n = n.nextSibling())
        writeNode(n, stream);
    // The stream buffers its output, so out is complete only after the flush.
    stream.flush();
    return out;
}

void DomCanonicalWriter::writeNode(const QDomNode &node, QTextStream &stream) const
{
    if (node.isText()) {
        stream << escapeText(node.nodeValue());
        return;
    }
    // Comments and processing instructions end here and leave no bytes.
    if (!node.isElement())
        return;

    const QDomElement element = node.toElement();
    const QString tag = element.tagName();
    stream << '<' << tag;
    if (tag == QLatin1String("SignedInfo"))
        writeAttribute(stream, QStringLiteral("xmlns"), QString::fromLatin1(signatureNamespace));

    // QMap orders the names by UTF-16 code units, as the canonical form asks.
    QMap<QString, QString> attributes;
    bool hasDefaultNamespace = false;
    QString defaultNamespace;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr attribute = map.item(i).toAttr();
        if (attribute.name() == QLatin1String("xmlns")) {
            hasDefaultNamespace = true;
            defaultNamespace = attribute.value();
        } else {
            attributes.insert(attribute.name(), attribute.value());
        }
    }
    // The default namespace precedes the sorted attributes: z="1" xmlns="u" b="2" comes out as
    // xmlns="u" b="2" z="1".
    if (hasDefaultNamespace)
        writeAttribute(stream, QStringLiteral("xmlns"), defaultNamespace);
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        writeAttribute(stream, it.key(), it.value());
    stream << '>';

    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
        writeNode(child, stream);
    // An element without children still gets a start and an end tag, never the short "/>" form.
    stream << "</" << tag << '>';
}
