#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>

// One answer of the tax authority's e-fiscalization service, read as the
// service must write it: a SOAP Envelope holding a Header and then the
// Body, whose first element is the operation's response or a fault. The
// code the till stores is taken only from the element that carries it in
// the named response, and only when it has a sane length; anything else
// is a failure with its reason, never a code.
class EFIReply
{
public:
    // FIC, FCDC and register codes are UUIDs or shorter; a longer text is
    // not one of them.
    static constexpr int maxCodeLength = 64;

    // Reads the body; false when it gives no response element (not XML,
    // nested too deep, not an Envelope with Header and Body, or a fault).
    bool read(const QByteArray &body);

    // The Body's first element, unless the reply was unusable or a fault.
    QDomElement element() const { return m_element; }
    bool isFault() const { return m_fault; }
    // The fault's "faultstring", or a stand-in when it has none.
    QString faultText() const { return m_faultText; }
    // Why there is no element or no code; empty when nothing went wrong.
    QString problem() const { return m_problem; }
    // Whether the body was no XML at all (as opposed to XML of another shape).
    bool notXml() const { return m_notXml; }

    // The text of the `codeName` child of the response `responseName`;
    // empty, with problem() set, when the element is another or the code
    // is missing, repeated, not plain text or too long.
    QString code(const QString &responseName, const QString &codeName);

private:
    QDomDocument m_document;
    QDomElement m_element;
    bool m_fault = false;
    bool m_notXml = false;
    QString m_faultText;
    QString m_problem;
};
