#pragma once

#include <QByteArray>
#include <QString>

class QDomDocument;

// XML that comes from outside the program (a service's reply, a register's
// answer) is read into a DOM only after a streaming pass has checked how
// deeply it nests. The DOM parser and the document's own clean-up recurse
// once per level: a reply nested some ten thousand levels deep overflows
// the stack, and long before that its parse time grows faster than its
// size. No answer of the services the program talks to comes near the
// bound.
class OutsideXml
{
public:
    static constexpr int maxDepth = 128;

    // The streaming pass alone: false, with the reason, for text that is
    // not well-formed XML or nests deeper than `depth` levels.
    static bool checkNesting(const QByteArray &xml, int depth, QString *error);
    static bool checkNesting(const QString &xml, int depth, QString *error);

    // The pass, then the DOM parse without namespace processing (tag names
    // keep their prefixes). On failure the document is empty and *error
    // holds the reason; *line and *column the place, when known.
    static bool setContent(QDomDocument *document, const QByteArray &xml, QString *error, int *line = nullptr,
                           int *column = nullptr);
    static bool setContent(QDomDocument *document, const QString &xml, QString *error, int *line = nullptr,
                           int *column = nullptr);
};
