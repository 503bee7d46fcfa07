/*
 * Composes the display's two lines, 0 and 1, clearing the old text first. The idle screen follows
 * the port's connected signal, while documents are handed in by a caller. A null document just
 * leaves the display blank.
 */
#include "FiscalDisplay.h"

#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "Port.h"

FiscalDisplay::FiscalDisplay(QObject *parent)
    : TextDisplay(parent)
{
    if (auto *port = qobject_cast<Port *>(as(QStringLiteral("Port"))))
        connect(port, &Port::connected, this, &FiscalDisplay::displayIdle);
}

QString FiscalDisplay::idleText()
{
    return QStringLiteral("  www.pelkari.me");
}

void FiscalDisplay::displayIdle()
{
    clearDisplay();
    displayText(idleText(), 1);
    // The display's own start-up sequence, kept as the blank-escaped text
    // it has always been configured with.
    port()->write(QByteArray::fromPercentEncoding(QByteArrayLiteral(" 02 05 0b 02 06 12"), ' '));
}

void FiscalDisplay::displayDocument(Document *document)
{
    clearDisplay();
    if (!document)
        return;
    const QString total = QString::number(document->total(), 'f', 2);
    QString line1;
    QString prefix = QStringLiteral("Ukupno: ");
    DocumentItemModel *lines = document->documentItemModel();
    if (lines && lines->rowCount() > 0) {
        DocumentItem *last = lines->at(lines->rowCount() - 1);
        line1 = last->description().left(textWidth());
        // Until the status is "ok", the last line's price replaces the label; a document without
        // lines keeps the label.
        if (document->status() != QLatin1String("ok"))
            prefix = QString::number(last->priceWithTax(), 'f', 2);
    }
    // The prefix is padded or cut so that the total ends at the right edge: with a width of 20 and
    // "12.50", it gets 15 characters. A total wider than the display leaves it none.
    const int room = qMax(0, textWidth() - total.size());
    prefix = prefix.leftJustified(room, QLatin1Char(' '), true);
    displayText(line1, 0);
    displayText(prefix + total, 1);
}
