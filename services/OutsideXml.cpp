/*
 * Reads XML in two passes, so that text nested too deep never reaches the DOM parser. The first
 * pass streams through the text, counting open elements and catching malformed input; only if it
 * succeeds does setContent() build the document. checkNesting() offers the first pass alone, with
 * a limit chosen by the caller.
 */
#include "OutsideXml.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QXmlStreamReader>

namespace {

QString trXml(const char *text)
{
    return QCoreApplication::translate("OutsideXml", text);
}

// QXmlStreamReader keeps its open elements in a list of its own, so the
// pass itself does not recurse however deep the text goes.
bool walk(QXmlStreamReader &reader, int depth, QString *error, int *line, int *column)
{
    int level = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // With a depth of 2, "<a><b/></a>" passes, while a "<c>" inside "<b>" brings the level
            // to 3 and stops the reading there. An empty element such as "<b/>" yields both a
            // start and an end, so the count stays balanced.
            if (++level > depth) {
                if (error)
                    *error = trXml("XML je ugnježden dublje od %1 nivoa").arg(depth);
                if (line)
                    *line = int(reader.lineNumber());
                if (column)
                    *column = int(reader.columnNumber());
                return false;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --level;
        }
    }
    // Malformed or cut-off text ends the loop as well, so the end of reading alone does not mean
    // success.
    if (reader.hasError()) {
        if (error)
            *error = reader.errorString();
        if (line)
            *line = int(reader.lineNumber());
        if (column)
            *column = int(reader.columnNumber());
        return false;
    }
    return true;
}

// One body for both text types: from bytes the reader works out the encoding itself, while a
// QString is already decoded.
template<typename Text>
bool check(const Text &xml, int depth, QString *error, int *line, int *column)
{
    QXmlStreamReader reader(xml);
    // Matches the false given to QDomDocument::setContent(), so a prefix without a declaration is
    // refused by neither pass.
    reader.setNamespaceProcessing(false);
    return walk(reader, depth, error, line, column);
}

// The document is emptied at the start and again after a DOM failure, so false always comes with
// an empty document.
template<typename Text>
bool parse(QDomDocument *document, const Text &xml, QString *error, int *line, int *column)
{
    *document = QDomDocument();
    if (!check(xml, OutsideXml::maxDepth, error, line, column))
        return false;
    // Collected in locals so that the caller's error, line and column are written only on failure.
    QString domError;
    int domLine = 0;
    int domColumn = 0;
    if (document->setContent(xml, false, &domError, &domLine, &domColumn))
        return true;
    *document = QDomDocument();
    if (error)
        *error = domError;
    if (line)
        *line = domLine;
    if (column)
        *column = domColumn;
    return false;
}

} // namespace

bool OutsideXml::checkNesting(const QByteArray &xml, int depth, QString *error)
{
    return check(xml, depth, error, nullptr, nullptr);
}

bool OutsideXml::checkNesting(const QString &xml, int depth, QString *error)
{
    return check(xml, depth, error, nullptr, nullptr);
}

bool OutsideXml::setContent(QDomDocument *document, const QByteArray &xml, QString *error, int *line, int *column)
{
    return parse(document, xml, error, line, column);
}

bool OutsideXml::setContent(QDomDocument *document, const QString &xml, QString *error, int *line, int *column)
{
    return parse(document, xml, error, line, column);
}
