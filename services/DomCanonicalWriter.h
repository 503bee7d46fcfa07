#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QDomNode>

class QTextStream;

// The DOM document in which signed requests are built, plus the canonical
// form of a subtree whose bytes are digested and signed. The rules give
// exclusive canonical XML for trees built without namespace processing,
// with the default namespace held in plain "xmlns" attributes.
class DomCanonicalWriter : public QDomDocument
{
public:
    DomCanonicalWriter();

    // Canonical bytes of node and of each of its following siblings, in UTF-8.
    QByteArray write(const QDomNode &node) const;
    void writeNode(const QDomNode &node, QTextStream &stream) const;

    static const char *const signatureNamespace;
};
