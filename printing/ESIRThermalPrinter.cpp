/*
 * Turns a fiscalized document's journal file into a thermal receipt. print() resets the printer
 * and the mirror, journalReceipt finds and checks the JSON journal, and journalLines converts its
 * text; the QR code, item lines and comments are added around it. Text goes two ways at once, as
 * printer bytes into `out` and into the mirror document, and the two have to stay in step because
 * the preview and the picture come from the mirror. The mirror must be complete before
 * mirrorPicture runs, and with printMode 1 that picture replaces the bytes.
 */
#include "ESIRThermalPrinter.h"

#include "Document.h"
#include "DocumentGraph.h"
#include "DocumentGraphModel.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "DocumentType.h"
#include "Item.h"
#include "ReceiptLayout.h"
#include "ReceiptOutput.h"
#include "SdcJournal.h"
#include "Tax.h"

#include <QClipboard>
#include <QDebug>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTextDocument>

using namespace ReceiptLayout;

namespace {

// Matched together with the two spaces at each end; a line holding it is printed double height.
const QString notFiscalMark = QStringLiteral("  ОВО НИЈЕ ФИСКАЛНИ РАЧУН  ");
constexpr int advancePaymentType = -1;
// Such a document gets no advance lines in journalLines, and lists its items when its option id is
// 0.
constexpr int advanceInvoiceType = 13;
constexpr int receiptCopyType = 17;

// Only the first four characters count, so a rule with a title set into it, "====X====", is a
// separator too.
bool isSeparator(const QString &line)
{
    return line.startsWith(QLatin1String("====")) || line.startsWith(QLatin1String("----"));
}

// 1234.5 becomes "1234,50", without a thousands separator.
QString commaAmount(double value)
{
    return fixed(value).replace('.', ',');
}

} // namespace

ESIRThermalPrinter::ESIRThermalPrinter(QObject *parent)
    : TicketPrinter(parent)
{
}

ESIRThermalPrinter::ESIRThermalPrinter()
    : TicketPrinter(nullptr)
{
}

QString ESIRThermalPrinter::journalPath(int fiscalId)
{
    return SdcJournal::fileName(fiscalId, 1);
}

QString ESIRThermalPrinter::itemLine(DocumentItem *line)
{
    Item *item = line->item();
    Tax *tax = item ? item->tax() : nullptr;
    // Without the item's tax there is no group letter to show.
    const QString label = tax ? QString(QChar(tax->taxGroup())) : QString();
    const QString l = "* " + QString::number(line->quantity(), 'g', 3) + " x " + line->description() + "/"
                      + line->measure() + " (" + label + ")";
    const QString t = fixed(line->total());
    // One column must stay free between text and total: 32 + 7 characters fit on one line, 33 + 7
    // put the total on a line of its own.
    if (l.size() + t.size() > 39)
        return l + "\n" + right(t, 40);
    return left(l, 40 - t.size()) + t;
}

void ESIRThermalPrinter::dropLastMirrorCharacter()
{
    // A newline inserted as text is one block break in the document, so one deletion takes the
    // whole line end away.
    QTextCursor cursor(mirrorDocument());
    cursor.movePosition(QTextCursor::End);
    cursor.deletePreviousChar();
}

QByteArray ESIRThermalPrinter::journalLines(Document *document, const QStringList &lines)
{
    QByteArray out;
    DocumentPayment *advance = document->documentPaymentModel()->findByType(advancePaymentType);
    int separators = 0;
    for (QString s : lines) {
        const bool separator = isSeparator(s);
        // The advance lines go in just before the fifth separator, since the count does not yet
        // include the current line.
        if (separator && separators == 4 && advance && document->typeId() != advanceInvoiceType) {
            const double a = advance->received();
            // A zero total has no tax share: 0, never inf or nan.
            const double share = isZero(document->total()) ? 0.0 : document->taxTotal() / document->total();
            // Label and amount fill 40 columns, here 16 + 24. With 60 received on a total of 120
            // holding 20 of tax, the tax line shows 10,00.
            out += cmdText(QStringLiteral("Плаћено авансом:") + right(commaAmount(a), 24) + "\n");
            out += cmdText(QStringLiteral("(PDV на аvans):") + right(commaAmount(a * share), 25) + "\n");
            out += cmdText(QStringLiteral("Преостало за плаћање:") + right(commaAmount(0), 19) + "\n");
        }
        if (!separator && separators == 4 && s.contains('-')) {
            // The label is padded to the width of the text before the minus and a space takes the
            // place of the minus, so the amount keeps its column.
            const QStringList pieces = s.split('-');
            s = left(QStringLiteral("Повраћај"), pieces.at(0).size()) + " " + pieces.at(1);
        }
        if (s.contains(notFiscalMark)) {
            // cmdFontSize opens a new block in the mirror, so the previous line's break would show
            // there as an empty line. The printed bytes keep theirs.
            if (out.endsWith('\n'))
                dropLastMirrorCharacter();
            // The closing "\n" goes to the bytes only; in the mirror the block opened by the
            // return to normal size already ends the line.
            out += cmdFontSize(0, 1) + cmdText(s) + cmdFontSize(0, 0) + "\n";
        } else {
            out += cmdText(s + "\n");
        }
        if (separator)
            ++separators;
    }
    // Leaves the mirror cursor's document ending in the last journal line, which the step up to
    // the QR position in journalReceipt relies on.
    if (!lines.isEmpty())
        dropLastMirrorCharacter();
    return out;
}

bool ESIRThermalPrinter::journalReceipt(Document *document, QByteArray *out)
{
    if (document->fiscalId() == 0) {
        setLastError(QStringLiteral("Dokument %1 nije fiskalizovan").arg(document->id()));
        return false;
    }
    // Equal counters (a reset controller, answers without one) share the
    // fiscal id: the invoice number, which is the document's code, picks the
    // file. Messages name the counter's first file when none holds it.
    const QString invoiceNumber = document->code();
    // When no file matches, the counter's first file is still opened, and the invoice number check
    // further down decides whether it may be used.
    QString path = SdcJournal::find(document->fiscalId(), invoiceNumber);
    if (path.isEmpty())
        path = journalPath(document->fiscalId());
    QFile file(path);
    if (!file.exists()) {
        setLastError(QStringLiteral("Dokument %1 nije pronađen").arg(path));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        setLastError(QStringLiteral("Dokument %1 nije pronađen").arg(path) + ": " + file.errorString());
        return false;
    }
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        setLastError(QStringLiteral("JSON parse error:\r\n") + error.errorString());
        return false;
    }
    if (!json.isObject())
        return false;
    const QJsonObject journal = json.object();
    // Another invoice's receipt is never printed in place of this one.
    const QString journalNumber = journal.value(QStringLiteral("invoiceNumber")).toString();
    if (journalNumber != invoiceNumber) {
        setLastError(QStringLiteral("Dokument %1 nije pronađen").arg(path)
                     + QStringLiteral(": žurnal je računa %1, a ne %2").arg(journalNumber, invoiceNumber));
        return false;
    }

    *out += QByteArray::fromHex("1c284302003050");
    QStringList lines = journal.value(QStringLiteral("journal")).toString().split(QStringLiteral("\r\n"));
    // Text ending in a line break splits into a last empty piece, which would print as a blank
    // line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    *out += journalLines(document, lines);

    // The QR code goes above the journal's last line: the last line that
    // starts with "=" after a line ending with "=". A journal without one
    // gets the code at its end.
    const int mark = out->lastIndexOf("=\n=");
    // `mark` is the "=" that ends the upper line: with mark 100 the line break is at 101 and the
    // code goes in at 102, before the next "=".
    const int at = mark < 0 ? out->size() : mark + 2;
    if (mark >= 0) {
        // Moves the mirror to the same place, the end of the line above the last, because
        // cmdQRCode inserts at this cursor.
        mirrorCursor().movePosition(QTextCursor::Up);
        mirrorCursor().movePosition(QTextCursor::EndOfLine);
    }
    out->insert(at, cmdQRCode(journal.value(QStringLiteral("verificationUrl")).toString()));

    if (document->typeId() == receiptCopyType && document->documentOptionId() != 0)
        *out += cmdText(QStringLiteral("\n\n\nПотпис купца: __________________________"));
    // Back to the end, or the item lines and comments below would land beside the QR code in the
    // mirror.
    mirrorCursor().movePosition(QTextCursor::End);
    *out += cmdText(QStringLiteral("\n"));
    if (document->typeId() == advanceInvoiceType && document->documentOptionId() == 0) {
        DocumentItemModel *items = document->documentItemModel();
        for (int i = 0; i < items->rowCount(); ++i) {
            if (DocumentItem *line = items->at(i))
                *out += cmdText(itemLine(line) + "\n");
        }
    }
    DocumentGraphModel *relations = document->documentGraphModel();
    for (int i = 0; i < relations->rowCount(); ++i) {
        DocumentGraph *relation = relations->at(i);
        if (relation && relation->layer() == QLatin1String("comment"))
            *out += cmdText(relation->name() + "\n");
    }
    *out += "\n\n\n";
    *out += cmdCut(false);
    return true;
}

QImage ESIRThermalPrinter::mirrorPicture()
{
    // Layout width is set on a clone so that the live mirror, which the preview shows, is left
    // alone. The clone has no parent and is deleted here.
    QTextDocument *copy = mirrorDocument()->clone();
    copy->setTextWidth(pixelWidth());
    qDebug() << objectName() << "receipt picture" << copy->size();
    QImage picture(pixelWidth(), qRound(copy->size().height()), QImage::Format_RGB32);
    picture.fill(Qt::white);
    // A zero width or height gives a null picture, which cannot be painted on.
    if (!picture.isNull()) {
        QPainter painter(&picture);
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            painter.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        copy->drawContents(&painter);
    }
    delete copy;
    return picture;
}

void ESIRThermalPrinter::print(Document *document, bool silent)
{
    if (!document)
        return;
    // Resetting clears the mirror, and the font is fitted before any text goes in, because
    // cmdFontSize derives its sizes from the mirror's default font.
    QByteArray out = cmdReset();
    calibrateFont();

    DocumentType *type = document->documentType();
    if (!type) {
        setLastError(QStringLiteral("Vrsta dokumenta %1 nije pronađena").arg(document->typeId()));
        return;
    }
    // Nothing but a reset is left of a document without a journal receipt:
    // it is not printed, and the reason is already in lastError.
    if (type->fiscal() == 0 || !journalReceipt(document, &out))
        return;

    const QImage picture = mirrorPicture();
    // Happens before the confirmation, so the picture is on the clipboard even when the user then
    // declines.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        gui->clipboard()->setImage(picture);

    if (!silent && !ReceiptOutput::confirmed(this, QStringLiteral("Fiskalni račun")))
        return;
    // This cmdReset empties the mirror again, so the picture has to be taken before it.
    if (printMode() == 1)
        out = cmdReset() + cmdImage(picture) + "\n\n\n" + cmdCut(false);
    ReceiptOutput::write(this, out, document->code());
}

void ESIRThermalPrinter::fontTest()
{
    // Goes out in separate writes; with a local queue set, each of them is a print job of its own.
    write(cmdReset());
    write(cmdText(QStringLiteral("Latinica ćčžšđĆČŽĐŠ\n")));
    write(cmdText(QStringLiteral("Проба ћириличних слова\n")));
    write("\n\n\n");
    write(cmdCut(false));
}
