/*
 * Downloads a page, cuts its form down to the opening tag and the inputs, and reads that as XML to
 * learn the action and the fields. readForm() starts the request, processReply() hands the body to
 * parseForm(), and a successful parse opens a window whose button posts m_parameters. Once
 * m_formParsed is set, later replies, such as the answer to the post, are only logged and passed
 * on through received. setUrl() has to come before readForm(), and the same address later serves
 * as the base for the post.
 */
#include "HtmlFormParser.h"

#include <QDebug>
#include <QDomDocument>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPushButton>
#include <QUrl>

namespace {

// Text of bytes read as Latin-1 up to the first zero byte.
QString latin1Text(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromLatin1(nul < 0 ? bytes : bytes.left(nul));
}

} // namespace

HtmlFormParser::HtmlFormParser(QObject *parent)
    : WebReader(parent)
{
}

void HtmlFormParser::readForm()
{
    get(m_url);
}

void HtmlFormParser::addParameter(QString name, QString value)
{
    m_parameters.insert(name, value);
}

void HtmlFormParser::setUrl(QString arg)
{
    // Decoding comes before the comparison, so "a%20b" and "a b" count as the same address and the
    // second one emits no signal.
    const QString decoded = latin1Text(QByteArray::fromPercentEncoding(arg.toUtf8()));
    if (decoded == m_url)
        return;
    m_url = decoded;
    emit urlChanged(m_url);
}

void HtmlFormParser::processReply(QNetworkReply *reply)
{
    if (!reply)
        return;
    const QByteArray body = reply->readAll();
    const QString address = reply->url().toString();
    const QByteArray contentType = reply->rawHeader("Content-Type");
    // The parser is the reply's last reader.
    reply->deleteLater();
    qDebug().noquote() << objectName() << QString::fromUtf8(body);
    emit received(body, address);
    // The flag stays false after a failed parse, so the next reply is tried as a form again.
    if (m_formParsed) {
        qDebug() << objectName() << contentType;
        return;
    }
    parseForm(body);
}

bool HtmlFormParser::parseForm(const QByteArray &body)
{
    const int start = body.indexOf("<form");
    const int closing = body.indexOf("form>");
    // The searched text is 5 bytes long, so adding 5 puts the end just past the closing tag: in
    // <form a="b"></form> it is found at 14 and the end is 19, the full length.
    const int end = closing < 0 ? 4 : closing + 5;
    if (start < 0 || start >= end) {
        qWarning() << "Nije pronadjena forma " << start << end;
        auto *label = new QLabel(latin1Text(body));
        label->setAttribute(Qt::WA_DeleteOnClose);
        label->setObjectName(QStringLiteral("HtmlFormParserPage"));
        label->show();
        return false;
    }
    const QByteArray form = body.mid(start, end - start);
    qDebug().noquote() << objectName() << "Form:" << QString::fromUtf8(form);

    // The opening form tag and the input tags; everything else is dropped.
    QByteArray xml = form.left(form.indexOf('>') + 1);
    int from = 0;
    for (;;) {
        const int input = form.indexOf("<input", from);
        if (input < 0)
            break;
        const int close = form.indexOf('>', input);
        if (close < 0)
            break;
        const QByteArray tag = form.mid(input, close - input + 1);
        qDebug().noquote() << QString::fromUtf8(tag);
        xml += tag;
        // Searching on from behind the tag's ">" keeps the loop moving forward; it ends at the
        // first search that finds no further input or no ">".
        from = close + 1;
    }
    xml += "</form>";

    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    // setContent() takes only well-formed XML, so an input tag that does not end in "/>" or an
    // attribute without quotes leads into this branch, before the action or any parameter is
    // touched.
    if (!document.setContent(xml, &message, &line, &column)) {
        qDebug().noquote() << "Neispravan XML dokument, Red: " + QString::number(line) + ", Kolona: "
                                  + QString::number(column) + ", Greska: " + message;
        qDebug().noquote() << QString::fromUtf8(xml);
        return false;
    }
    m_action = document.documentElement().attribute(QStringLiteral("action"));
    qDebug() << "action " << m_action;
    const QDomNodeList inputs = document.elementsByTagName(QStringLiteral("input"));
    for (int i = 0; i < inputs.size(); ++i) {
        const QDomElement input = inputs.at(i).toElement();
        if (input.isNull())
            continue;
        const QString id = input.attribute(QStringLiteral("id"));
        const QString value = input.attribute(QStringLiteral("value"));
        qDebug() << id << value;
        m_parameters.insert(id, value);
    }
    m_formParsed = true;
    showForm();
    return true;
}

void HtmlFormParser::showForm()
{
    // The window has no parent and frees itself on close, taking the labels, edits and button with
    // it; the button's connection to postForm() ends then too.
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("HtmlFormParserForm"));
    window->setWindowTitle(objectName());
    auto *layout = new QFormLayout(window);
    for (auto it = m_parameters.cbegin(); it != m_parameters.cend(); ++it)
        layout->addRow(new QLabel(it.key()), new QLineEdit(it.value()));
    auto *button = new QPushButton(tr("Prikazi"));
    connect(button, &QPushButton::clicked, this, &HtmlFormParser::postForm);
    layout->addRow(button);
    window->show();
}

QString HtmlFormParser::postAddress() const
{
    // For a page at path /a/form.html, the action "send" resolves to /a/send and "/send" to /send,
    // both on the page's host.
    const QUrl page(m_url, QUrl::TolerantMode);
    // A page without a host (a local file) posts to the action as written.
    if (page.host().isEmpty())
        return m_action;
    // The action is a path, a relative name or an absolute address; an empty
    // one posts back to the page.
    return page.resolved(QUrl(m_action, QUrl::TolerantMode)).toString();
}

QByteArray HtmlFormParser::postBody() const
{
    // Field names and values are url-encoded, so an "&" or "=" inside a
    // value stays inside it.
    QByteArray body;
    for (auto it = m_parameters.cbegin(); it != m_parameters.cend(); ++it) {
        // An empty body marks the first field, so the separator stands only between pairs.
        if (!body.isEmpty())
            body += '&';
        // A field q with the value "1&2" is sent as q=1%262.
        body += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
    }
    return body;
}

void HtmlFormParser::postForm()
{
    post(postAddress(), postBody());
}
