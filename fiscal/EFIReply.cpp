/*
 * Reads a service answer in two steps: read() parses the body and finds the response element, then
 * code() takes one code from it. read() has to come first, as code() works on the element it
 * leaves. Each failure ends in an empty element or an empty code with the reason kept as the
 * problem text, and a fault also keeps its own text.
 */
#include "EFIReply.h"

#include "OutsideXml.h"

#include <QCoreApplication>

namespace {

QString trReply(const char *text)
{
    return QCoreApplication::translate("EFIClient", text);
}

// Element names are compared without their prefix: the service may write
// env:, soap: or none.
QString localName(const QDomElement &element)
{
    // Without a colon lastIndexOf gives -1, so the cut starts at 0 and keeps the whole name; for
    // soap:Body it starts at 5.
    const QString name = element.tagName();
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

QString textOf(const QDomNode &node)
{
    // An element has no node value of its own, so its text is gathered from its content.
    return node.isElement() ? node.toElement().text() : node.nodeValue();
}

} // namespace

bool EFIReply::read(const QByteArray &body)
{
    // Everything from the answer read before is dropped, so an early return cannot leave an old
    // element or fault behind.
    m_document = QDomDocument();
    m_element = QDomElement();
    m_fault = false;
    m_notXml = false;
    m_faultText.clear();
    m_problem.clear();

    QString error;
    int line = 0;
    int column = 0;
    if (!OutsideXml::setContent(&m_document, body, &error, &line, &column)) {
        m_notXml = true;
        m_problem = trReply("Odgovor servisa nije XML: %1 (red %2, kolona %3)")
                        .arg(error, QString::number(line), QString::number(column));
        return false;
    }
    // Envelope, its Header first and the Body second; the reply is the
    // Body's first element.
    const QDomElement envelope = m_document.documentElement();
    // A missing element is null and has an empty name, so the comparison below refuses it without
    // a separate test. A Body without a Header before it is refused too.
    const QDomElement header = envelope.firstChildElement();
    const QDomElement bodyElement = header.nextSiblingElement();
    if (localName(envelope) != QLatin1String("Envelope") || localName(header) != QLatin1String("Header")
        || localName(bodyElement) != QLatin1String("Body")) {
        m_problem = trReply("Odgovor servisa nije u očekivanom obliku");
        return false;
    }
    const QDomElement reply = bodyElement.firstChildElement();
    // Matches Fault with or without a prefix. An empty Body has an empty name here and falls
    // through to the null test below.
    if (reply.tagName().endsWith(QLatin1String("Fault"))) {
        for (QDomNode child = reply.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (child.nodeName() == QLatin1String("faultstring"))
                m_faultText = textOf(child);
        }
        if (m_faultText.isEmpty())
            m_faultText = trReply("Servis je odbio zahtjev bez opisa greške");
        m_fault = true;
        m_problem = m_faultText;
        return false;
    }
    if (reply.isNull()) {
        m_problem = trReply("Odgovor servisa nije u očekivanom obliku");
        return false;
    }
    m_element = reply;
    return true;
}

QString EFIReply::code(const QString &responseName, const QString &codeName)
{
    // The problem set by read() stays as the reason.
    if (m_element.isNull())
        return QString();
    if (m_element.tagName() != responseName) {
        m_problem = trReply("Neočekivan odgovor servisa: %1").arg(m_element.tagName());
        return QString();
    }
    // Tag names are compared as the service writes them.
    QDomElement carrier;
    for (QDomElement child = m_element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() != codeName)
            continue;
        // With two codes there is no telling which one counts, so neither is taken.
        if (!carrier.isNull()) {
            m_problem = trReply("Odgovor %1 nosi više od jednog koda %2").arg(responseName, codeName);
            return QString();
        }
        carrier = child;
    }
    // A code with elements inside counts as missing. Trimming comes before the tests, so blanks
    // alone are no code and do not add to the length.
    const QString code = carrier.isNull() || !carrier.firstChildElement().isNull() ? QString()
                                                                                  : carrier.text().trimmed();
    if (code.isEmpty()) {
        m_problem = trReply("Servis nije vratio kod u odgovoru %1").arg(responseName);
        return QString();
    }
    // A code of exactly 64 characters still passes; 65 are refused.
    if (code.size() > maxCodeLength) {
        m_problem = trReply("Kod u odgovoru %1 je duži od %2 znakova")
                        .arg(responseName, QString::number(maxCodeLength));
        return QString();
    }
    return code;
}
