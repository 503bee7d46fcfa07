/*
 * Takes bills that arrive as XML, passes them to the fiscal printer and answers with XML in an
 * HTTP response. Bytes go from read(), which collects them per client, through takeRequest(),
 * which cuts off one request, to readRequest(), which fills the inherited receipt, checks its
 * totals and calls handOver(). The answer to a bill handed over comes later, when the base class
 * calls receiptCompleted() or receiptFailed(); a bill refused before that is answered at once
 * through fail(). Both kinds of answer leave through writeHtml().
 */
#include "FidelioImport.h"

#include "Decimal.h"
#include "FPReceipt.h"
#include "FiscalPrinter.h"
#include "IntakeItems.h"
#include "Payment.h"
#include "Receipt.h"
#include "ReceiptItem.h"
#include "ReceiptPaymentsModel.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QXmlStreamReader>

#include <cmath>

namespace {

// Searched for in the raw bytes before any XML is parsed; what stands in front of it, such as the
// HTTP head, is cut off.
const QByteArray marker = QByteArrayLiteral("<FidelioFiscal>");
const QByteArray endMarker = QByteArrayLiteral("</FidelioFiscal>");

// The text of the first direct child element of that name; empty when
// there is none.
QString childText(const QDomElement &record, const QString &name)
{
    return record.firstChildElement(name).text();
}

// Missing, empty or non-numeric text gives 0, so the empty TAX_ID of "SPA Package" in the sample
// is read as tax 0.
int intOf(const QDomElement &record, const QString &name)
{
    return childText(record, name).trimmed().toInt();
}

// Returns 0 for text that is no number, is not finite or reaches a thousand million either way.
// For readRecords() a UNIT of 0 skips the record, while a QTY of 0 refuses the whole bill.
double decimalOf(const QDomElement &record, const QString &name)
{
    bool ok = false;
    const double value = childText(record, name).trimmed().toDouble(&ok);
    // A bill figure no till means (and one that would overflow further on).
    return ok && std::isfinite(value) && std::fabs(value) < 1e9 ? value : 0.0;
}

// Names that came as UTF-8 bytes read as Latin-1 become what they encoded.
QString descriptionOf(const QDomElement &record)
{
    // Latin-1 maps each character back to the one byte it came from: the two characters "Å¡"
    // become the bytes C5 A1, which are "š" in UTF-8. Plain ASCII stays as it is.
    QByteArray bytes = childText(record, QStringLiteral("DDESC")).toLatin1();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

// Whole cents, halves upwards, of the exact decimals the figures stand for:
// a difference of 0.005 is a cent, not the 0.4999… of its double.
Decimal cents(double value)
{
    return Decimal::fromDouble(value).roundedHalfUp(2);
}

QString xmlEscaped(const QString &text)
{
    // The HTML escapes for the two angle brackets, the ampersand and the double quote are
    // predefined in XML too, so the result is valid element text.
    return text.toHtmlEscaped();
}

const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");

} // namespace

const QString &FidelioImport::sampleRequest()
{
    // A bill of nine records as the hotel system writes it: sale lines
    // (kind 1), one priced 0, two that merge, and the cash payment (kind 5).
    static const QString text = [] {
        struct Row {
            const char *dat, *cdt, *unit, *gross, *pay, *rev, *zdco, *ndesc, *ddesc, *tax;
        };
        // The sale lines add up to 50 + 15 + 5.6 + 60 + 30 + 60 + 12 = 232.6, the PAY of the Cash
        // record. A changed amount needs the payment changed with it, or checkTotals() no longer
        // finds the two equal.
        const Row rows[] = {
            {"17.09.2012", "1", "50", "50", "", "50", "138", "660", "Deposit for BAT", "1"},
            {"17.09.2012", "1", "15", "15", "", "15", "132", "305", "Restaurant \"Fidelio\" Manual", "1"},
            {"18.09.2012", "1", "5.6", "5.6", "", "5.6", "1037", "623", "SPA Package", ""},
            {"18.09.2012", "1", "0", "0", "", "0", "1036", "622", "Wellness Arrangement", ""},
            {"18.09.2012", "1", "60", "60", "", "60", "105", "100", "Wellness Weekend", "2"},
            {"17.09.2012", "1", "30", "30", "", "30", "1036", "622", "Wellness Arrangement", ""},
            {"17.09.2012", "1", "60", "60", "", "60", "105", "100", "Wellness Weekend", "2"},
            {"19.09.2012", "5", "232.6", "-232.6", "232.6", "", "0", "900", "Cash", ""},
            {"17.09.2012", "1", "12", "12", "", "12", "137", "120", "Dog", "1"},
        };
        // Values go in unescaped, so a row must not contain an opening angle bracket or an
        // ampersand; the quotes around "Fidelio" are legal in element text.
        auto element = [](const char *name, const QString &value) {
            const QString n = QLatin1String(name);
            return value.isEmpty() ? QStringLiteral("<%1/>").arg(n) : QStringLiteral("<%1>%2</%1>").arg(n, value);
        };
        QString out = QStringLiteral(
            "<FidelioFiscal><request><INVOICE>1394</INVOICE><ZWIN_ID>3187</ZWIN_ID><records>");
        int number = 0;
        for (const Row &r : rows) {
            ++number;
            out += QStringLiteral("<record>") + element("WINDOW", QStringLiteral("1")) + element("DAT", r.dat)
                   + element("CDT", r.cdt) + element("QTY", QStringLiteral("1")) + element("UNIT", r.unit)
                   + element("GROSS", r.gross) + element("PAY", r.pay) + element("REV", r.rev)
                   + element("ZDCO_ID", r.zdco) + element("NDESC", r.ndesc) + element("DDESC", r.ddesc)
                   + element("TAX_ID", r.tax)
                   + element("RB_ZDCO_ID", number >= 3 && number <= 8 ? QStringLiteral("-1") : QString())
                   + element("RB_NDESC", QString()) + element("RB_LINKED_ZDCO_ID", QString())
                   + element("RB_LINKED_NDESC", QString()) + element("DEPOSIT", QStringLiteral("0"))
                   + element("DEPO_CALC_NDESC", QString()) + QStringLiteral("</record>");
        }
        return out + QStringLiteral("</records></request></FidelioFiscal>");
    }();
    return text;
}

FidelioImport::FidelioImport(QObject *parent)
    : FiscalImport(parent)
{
}

void FidelioImport::addPayment(int code, int fiscalType)
{
    // Lets readRecords() translate a payment code of the hotel system into a fiscal payment type.
    // Codes of 0 and above that are not entered here serve as the type themselves.
    paymentMap.insert(code, fiscalType);
}

void FidelioImport::testRead()
{
    // Takes the ordinary path, so a sample that is accepted goes to the assigned printer like a
    // real bill.
    read(sampleRequest().toUtf8());
}

// ------------------------------------------------------------ requests

void FidelioImport::read(QByteArray data)
{
    // Must run first: it takes over the channel set by readFrom(), to which the answers go, and
    // judges by sender() whether this source may print.
    beginRequest();
    qDebug().noquote() << objectName() << " << \r\n" << QString::fromLatin1(data);
    QTcpSocket *client = askingSocket();
    QObject *key = client;
    // A client that goes away in the middle of a request takes its bytes with it. Otherwise they
    // would stay under a dead pointer, and a new socket at the same address would continue them.
    if (client && !m_buffers.contains(key))
        connect(client, &QObject::destroyed, this, [this, key] { m_buffers.remove(key); });
    QByteArray &buffer = m_buffers[key];
    buffer += data;
    QByteArray request;
    // One read may bring the end of one request and the start of the next, so requests are taken
    // until the buffer is empty or the rest has to wait for more bytes.
    forever {
        const Take take = takeRequest(buffer, &request);
        if (take == Wait)
            break;
        if (take == Ready)
            readRequest(request);
        if (buffer.isEmpty())
            break;
    }
    if (buffer.isEmpty())
        m_buffers.remove(key);
}

// Wait leaves the buffer untouched for the next read, Ready moves one request out of it, and
// Dropped empties it without filling request.
FidelioImport::Take FidelioImport::takeRequest(QByteArray &buffer, QByteArray *request)
{
    if (buffer.size() > maxRequestSize) {
        qWarning() << objectName() << "Zahtjev veci od" << maxRequestSize << "bajtova odbacen";
        buffer.clear();
        return Dropped;
    }
    static const QRegularExpression requestLine(QStringLiteral("^[A-Z]+ \\S+ HTTP/1\\.[01]\r?\n"));
    // Only the start of the buffer is converted for this test, as the request line is the first
    // thing in an HTTP request.
    const bool http = requestLine.match(QString::fromLatin1(buffer.left(2048))).hasMatch();
    if (http) {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return Wait;
        const int bodyStart = headerEnd + 4;
        static const QRegularExpression lengthHeader(QStringLiteral("\r\nContent-Length:[ \t]*(\\d{1,9})[ \t]*\r\n"),
                                                     QRegularExpression::CaseInsensitiveOption);
        // Only the head with its closing blank line is searched, so the same words in the body do
        // not count. At most nine digits are accepted, which keeps the sum with bodyStart within
        // an int.
        const QRegularExpressionMatch length =
            lengthHeader.match(QString::fromLatin1(buffer.constData(), bodyStart));
        int end = -1;
        if (length.hasMatch()) {
            // With a head of 100 bytes and a Content-Length of 500, end is 600: 450 bytes in the
            // buffer wait for more, while of 650 the first 600 are taken and 50 stay for the next
            // request.
            end = bodyStart + length.captured(1).toInt();
            if (end > buffer.size())
                return Wait;
        } else {
            // Without a length the document's closing tag ends the body.
            const int close = buffer.indexOf(endMarker, bodyStart);
            if (close < 0)
                return Wait;
            end = close + endMarker.size();
        }
        *request = buffer.left(end);
        buffer.remove(0, end);
        return Ready;
    }
    // Bytes without an HTTP head are one request as they came: nothing says
    // where such a document ends, and a broken one must get its answer.
    *request = buffer;
    buffer.clear();
    return Ready;
}

void FidelioImport::readRequest(const QByteArray &request)
{
    // Without the opening tag there is no bill to refuse, so this case is only logged and gets no
    // answer.
    const int start = request.indexOf(marker);
    if (start < 0) {
        qWarning() << objectName() << "Request empty";
        return;
    }
    const QByteArray document = request.mid(start);
    if (!mayPrint()) {
        fail(refusedText());
        return;
    }
    // Has to come before receipt->clear(): the one receipt object may still hold a bill that is
    // queued or printing, and filling it anew would change that bill under the printer.
    if (refusesNewReceipt()) {
        fail(QStringLiteral("Interfejs je zauzet..."));
        return;
    }
    QXmlStreamReader reader(document);
    QDomDocument dom;
    QString message;
    int line = 0;
    int column = 0;
    // Namespace processing is off, so element names are compared as written. The line and column
    // in the message count from the opening tag, not from the start of the HTTP request.
    if (!dom.setContent(&reader, false, &message, &line, &column)) {
        fail(QStringLiteral("Neispravan XML dokument, Red: %1, Kolona: %2, Greska: %3").arg(line).arg(column).arg(
            message));
        return;
    }
    receipt->clear();
    receipt->cashierId = 1;
    receipt->cashierName = QStringLiteral("Fidelio");
    receipt->cashierUsername = QStringLiteral("fidelio");
    if (!readRecords(dom.documentElement()))
        return;
    // giveToPrinter() checks this again, because handOver() only queues the call and the printer
    // is used later, from the event loop.
    if (!printerObject) {
        fail(QStringLiteral("Nije dodijeljen fiskalni stampac"));
        return;
    }
    if (!checkTotals())
        return;
    handOver();
}

// Returns false only after fail() has sent the answer, so the caller just stops; a second answer
// would go to the same client. The same holds for checkTotals().
bool FidelioImport::readRecords(const QDomElement &root)
{
    QList<Payment> payments;
    const QDomNodeList records = root.elementsByTagName(QStringLiteral("record"));
    for (int i = 0; i < records.size(); ++i) {
        const QDomElement record = records.at(i).toElement();
        if (record.isNull())
            continue;
        const QString kindText = childText(record, QStringLiteral("CDT"));
        // A missing or non-numeric CDT becomes 0 and ends in the last branch, which refuses the
        // bill.
        const int kind = kindText.trimmed().toInt();
        if (kind == 1) {
            const double price = decimalOf(record, QStringLiteral("UNIT"));
            const double quantity = decimalOf(record, QStringLiteral("QTY"));
            // A line without a price is left out and the bill goes on, as with the "Wellness
            // Arrangement" priced 0 in the sample.
            if (price <= 0) {
                qCritical() << objectName() << "Pronadjen artikal sa cijenom <= 0" << record.text();
                continue;
            }
            if (quantity == 0) {
                fail(QStringLiteral("Kolicina artikla je 0: %1").arg(record.text()));
                return false;
            }
            // makeLine() gives either the finished line or the error text for the answer. Only the
            // low byte of TAX_ID is passed on, so the value stays between 0 and 255.
            ReceiptItem line;
            QString error;
            if (!IntakeItems::makeLine(intOf(record, QStringLiteral("ZDCO_ID")), descriptionOf(record),
                                       intOf(record, QStringLiteral("TAX_ID")) & 0xFF, price, quantity, &line,
                                       &error)) {
                fail(error);
                return false;
            }
            receipt->addItem(line);
        } else if (kind == 5) {
            Payment payment;
            payment.setAmount(decimalOf(record, QStringLiteral("PAY")));
            const QString codeText = childText(record, QStringLiteral("ZDCO_ID"));
            const int code = codeText.trimmed().toInt();
            // The map is asked first, so even a negative code can be given a type. After
            // addPayment(7, 1) code 7 becomes type 1; without an entry it stays 7, and a negative
            // code is refused.
            int fiscalType = code;
            if (paymentMap.contains(code)) {
                fiscalType = paymentMap.value(code);
            } else if (code < 0) {
                fail(QStringLiteral("Nepoznata vrsta placanja ") + codeText);
                return false;
            }
            QString error;
            payment.paymentType = IntakeItems::paymentType(fiscalType, &error);
            if (!payment.paymentType) {
                fail(error);
                return false;
            }
            payments << payment;
        } else {
            fail(QStringLiteral("Nepoznata vrsta zapisa CDT = ") + kindText);
            return false;
        }
    }
    // The payments are set together after the loop, so a bill may list them before, between or
    // after its sale lines, as the sample does.
    receipt->paymentsModel()->setPayments(payments);
    return true;
}

bool FidelioImport::checkTotals()
{
    const double total = receipt->total();
    const double paid = receipt->paymentTotal();
    // The difference is rounded, not the two sums: for a total of 10.00, 9.995 paid leaves 0.005,
    // which becomes 0.01 and refuses the bill, while 9.996 leaves 0.004, which becomes 0 and
    // passes.
    const Decimal missing = (Decimal::fromDouble(total) - Decimal::fromDouble(paid)).roundedHalfUp(2);
    if (missing.sign() > 0) {
        fail(QStringLiteral("Nedovoljan iznos placanja %1 za racun od %2")
                 .arg(QString::number(paid, 'g', 6), QString::number(total, 'g', 6)));
        return false;
    }
    // Too much paid is only logged, and the bill goes on to the checks below.
    if (missing.sign() < 0)
        qWarning().noquote() << objectName()
                             << QStringLiteral("Racun od %1 preplacen za %2")
                                    .arg(QString::number(total, 'g', 6), QString::number(paid - total, 'g', 6));
    // Bills without payments can get this far. If all lines were skipped, total and payments are
    // both 0 and nothing is missing; a total of -5 with nothing paid counts as overpaid above and
    // is refused here.
    const Decimal amount = cents(total);
    if (amount.isZero()) {
        // Nothing printed, so nothing may be reported as printed.
        fail(QStringLiteral("Iznos na racunu je 0, nepotrebna stampa racuna"));
        return false;
    }
    if (amount.sign() < 0) {
        qWarning() << objectName() << "Iznos racuna je negativan";
        fail(QStringLiteral("Iznos racuna je negativan, stampa odbijena"));
        return false;
    }
    return true;
}

void FidelioImport::fail(const QString &error)
{
    // Set before the call, because receiptFailed() takes the text of its answer from lastError().
    setLastError(error);
    receiptFailed();
}

// ------------------------------------------------------------ answers

void FidelioImport::receiptCompleted()
{
    // onPrinted() has pointed the reply channel at the client whose bill was printed, so the
    // answer reaches it even if another request has come in since.
    setLastError(QString());
    // The number the printer gave the receipt, nothing of our own.
    const QString body = declaration
                         + QStringLiteral("<FidelioFiscal><response><status>OK</status><fiscalNumber>%1"
                                          "</fiscalNumber></response></FidelioFiscal>")
                               .arg(receipt->fpReceipt->fiscalId());
    writeHtml(body.toUtf8());
}

void FidelioImport::receiptFailed()
{
    // An error set by fail() comes first and is cleared once taken, so that a later printer
    // failure is not reported with the old text. Otherwise the receipt's own error is used, then
    // the printer's, and the fixed text when neither has one.
    QString error = lastError();
    if (!error.isEmpty())
        setLastError(QString());
    else if (printerObject)
        error = printerError();
    if (error.isEmpty())
        error = QStringLiteral("Nije dodijeljen fiskalni stampac");
    qCritical() << objectName() << "Racun odbijen" << error;
    const QString body = declaration
                         + QStringLiteral("<FidelioFiscal><response><status>Greska</status><errorMessage>")
                         + xmlEscaped(error)
                         + QStringLiteral("</errorMessage><fiscalNumber></fiscalNumber></response></FidelioFiscal>");
    writeHtml(body.toUtf8());
}

// Also answers refusals with 200 OK; whether the bill was printed stands only in the status
// element of the XML.
void FidelioImport::writeHtml(QByteArray body)
{
    QByteArray reply = QByteArrayLiteral("HTTP/1.1 200 OK\r\n"
                                         "Content-Disposition: attachment; filename=response.xml;\r\n"
                                         "Content-Length: ");
    // The length counts bytes, which is why body must already be UTF-8: "š" counts as two.
    reply += QByteArray::number(body.size());
    reply += QByteArrayLiteral("\r\nKeep-Alive: timeout=5, max=100\r\n"
                               "Content-Type: application/xml\r\n\r\n");
    reply += body;
    write(reply);
}
