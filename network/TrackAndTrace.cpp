/*
 * Looks a shipment up with two blocking posts to one address: the first answer supplies hidden
 * form values, which the second sends back with the code. trackItem runs the sequence on the
 * caller's thread, while the static helpers only cut and build byte arrays and hold no state. A
 * marker that is not found gives an empty value and the sequence goes on with it, so the result
 * window opens even when there is nothing to show.
 */
#include "TrackAndTrace.h"

#include "WebReader.h"

#include <QDebug>
#include <QNetworkReply>
#include <QTextEdit>

const QString TrackAndTrace::defaultTrackingUrl = QStringLiteral("http://www.posta.co.me/posiljkainfo/pretraga.aspx");

namespace {

// Letters, digits and "-._~" stay; every other byte is escaped.
QByteArray formValue(const QByteArray &bytes)
{
    // Escaping matters for hidden values, where a bare "+" would be read back as a space: "a+b="
    // goes out as "a%2Bb%3D".
    return bytes.toPercentEncoding(QByteArray(), QByteArray(), '%');
}

// The whole body of a finished reply; empty after a network error.
QByteArray replyBody(QNetworkReply *reply)
{
    if (!reply)
        return QByteArray();
    if (reply->error() != QNetworkReply::NoError)
        qWarning().noquote() << "TrackAndTrace" << reply->url().toString() << reply->errorString();
    const QByteArray body = reply->readAll();
    // The caller of a synchronous request owns the reply. The body has been copied out by now, and
    // deletion waits for the event loop.
    reply->deleteLater();
    return body;
}

} // namespace

TrackAndTrace::TrackAndTrace(QObject *parent)
    : QObject(parent)
{
}

QByteArray TrackAndTrace::hiddenValue(const QByteArray &page, const QByteArray &field)
{
    const int name = page.indexOf(field);
    if (name < 0)
        return QByteArray();
    const int value = page.indexOf("value", name);
    if (value < 0)
        return QByteArray();
    // With `value="abc"` found at 20, start is 27 and end is 30, so the three bytes "abc" are
    // returned.
    const int start = value + 7; // past `value="`
    const int end = page.indexOf('"', start);
    if (start > page.size() || end < 0)
        return QByteArray();
    return page.mid(start, end - start);
}

QByteArray TrackAndTrace::resultBlock(const QByteArray &page)
{
    const int result = page.indexOf("Rezultat");
    if (result < 0)
        return QByteArray();
    const int div = page.indexOf("div", result);
    if (div < 1)
        return QByteArray();
    // Steps back over the "<". In `Rezultat<div>x</div>` "div" is at 9, start is 8 and end is 14;
    // the length 14 - 8 + 6 takes in the closing tag as well.
    const int start = div - 1;
    const int end = page.indexOf("</div>", start);
    if (end < 0)
        return QByteArray();
    return page.mid(start, end - start + 6);
}

QByteArray TrackAndTrace::formBody(const QByteArray &viewState, const QByteArray &eventValidation, const QString &code)
{
    // The code is encoded like the hidden values: an "&" in it must not
    // start a form field of its own.
    return "__LASTFOCUS=&__VIEWSTATE=" + formValue(QString::fromUtf8(viewState).toLatin1())
           + "&__EVENTTARGET=&__EVENTARGUMENT=&__EVENTVALIDATION="
           + formValue(QString::fromUtf8(eventValidation).toLatin1()) + "&txtPrijemniBroj=" + formValue(code.toUtf8())
           + "&btnPretraga=Pretraga";
}

QByteArray TrackAndTrace::trackItem(QString code)
{
    // One client per look-up carries the form's cookie to the second request.
    auto *reader = new WebReader(this);
    reader->setObjectName(QStringLiteral("TrackAndTrace"));
    const QByteArray page = replyBody(reader->postSync(m_trackingUrl, QByteArray()));
    qDebug().noquote() << QString::fromUtf8(page);
    const QByteArray eventValidation = hiddenValue(page, "EVENTVALIDATION");
    const QByteArray viewState = hiddenValue(page, "VIEWSTATE");
    qDebug() << eventValidation;
    qDebug() << viewState;

    const QByteArray body = formBody(viewState, eventValidation, code);
    qDebug() << body;
    const QByteArray answer = replyBody(reader->postSync(m_trackingUrl, body));
    const QByteArray block = resultBlock(answer);
    qDebug() << block;
    // Both requests are over, so the client and the cookies it holds can go; the next look-up
    // starts with a fresh one.
    reader->deleteLater();

    // It has no parent, so nothing else deletes it: WA_DeleteOnClose frees it when the user closes
    // it.
    auto *window = new QTextEdit;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("TrackAndTraceResult"));
    // Only the displayed text stops at the first NUL byte; the caller gets the block uncut.
    const int nul = block.indexOf('\0');
    window->setHtml(QString::fromUtf8(nul < 0 ? block : block.left(nul)));
    window->show();
    return block;
}
