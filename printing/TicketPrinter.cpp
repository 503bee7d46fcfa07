/*
 * Builds ESC/POS byte sequences, fills ticket templates and sends the result to a named print
 * queue or, without one, out through the `sent` signal. The cmd… methods return bytes and send
 * nothing; several, such as cmdText, cmdFontSize and cmdReset, also change the mirror document, so
 * they have to be called in the order of the paper. A receipt starts with cmdReset, which empties
 * the mirror, and ends in one write(). Settings are read when a command is built, so a change
 * affects what is built afterwards.
 */
#include "TicketPrinter.h"

#include "Baza.h"
#include "CupsPrinterBackend.h"
#include "EscPosImage.h"
#include "EscPosQrCode.h"
#include "PrintingResources.h"
#include "RawPrintJob.h"
#include "TicketTemplate.h"

#include <QDebug>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QPainter>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCodec>

#include <cmath>

namespace {

QPointer<TicketPrinter> &firstPrinter()
{
    // The QPointer turns null when that printer is destroyed. instance() then returns null until
    // the next printer is constructed and takes the place.
    static QPointer<TicketPrinter> printer;
    return printer;
}

bool hasGui()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

TicketPrinter::TicketPrinter(QObject *parent)
    : Object(parent)
    , m_mirrorCursor(&m_mirrorDocument)
    , m_spooler(new CupsPrinterBackend)
{
    // Has to come before anything loads a picture from ":/RES/", as testTicket and applyLogo do.
    PrintingResources::ensure();
    // Fonts need a GUI application; a console installation (a parking
    // controller) prints templates and never shows the mirror.
    if (hasGui())
        m_mirrorDocument.setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Gives the "default" type a template from the start; a subclass may replace it in its own
    // constructor, as Epson does.
    setTicketData(builtInTemplate());
    if (!firstPrinter())
        firstPrinter() = this;
}

TicketPrinter::~TicketPrinter() = default;

TicketPrinter *TicketPrinter::instance()
{
    return firstPrinter();
}

QByteArray TicketPrinter::builtInTemplate()
{
    return QByteArrayLiteral("%1B%21%28%1B%61%31VostranaERP%1B%21%02"
                             "Adresa\rUlaznica [id]\n[issue_date]CUVATI DO IZLAZA\r\nNEPOSJEDOVANJE POVLACI KAZNU"
                             "%1D%7C%04%1D%77%03%1D%68%C0%1D%48%00%1D%6B%04[id]%00"
                             "%1B%21%01Ne odgovaramo za stete na vozilima%1D%56%42%02");
}

void TicketPrinter::setSpoolerBackend(PrinterBackend *backend)
{
    // Takes ownership and deletes the previous backend. Null must not be passed, because
    // spoolRawData dereferences the backend.
    m_spooler.reset(backend);
}

// ---- templates and ticket printing

void TicketPrinter::setTicketData(QByteArray data, QString type)
{
    // Compared as text, up to a first NUL, like the template is read.
    const QByteArray stored = m_templates.value(type);
    // An unknown type reads as empty, so an empty template for a new type is neither stored nor
    // signalled.
    if (QByteArray(stored.constData()) == QByteArray(data.constData()))
        return;
    m_templates.insert(type, data);
    emit ticketDataChanged(data);
}

void TicketPrinter::setTicketData(QByteArray data)
{
    setTicketData(data, QStringLiteral("default"));
}

QByteArray TicketPrinter::getTicketData(QString type)
{
    return m_templates.value(type);
}

QByteArray TicketPrinter::getTicketData()
{
    return getTicketData(QStringLiteral("default"));
}

void TicketPrinter::testTicket(QString type)
{
    Q_UNUSED(type)
    const QImage picture = QImage(QStringLiteral(":/RES/thermaltest.png")).scaledToWidth(m_pixelWidth, Qt::FastTransformation);
    // Collected into one write so that the whole test goes out as a single ticket. Unlike
    // printTicket, this does not look at m_enabled.
    QByteArray ticket = cmdReset();
    ticket += cmdAlign(Qt::AlignCenter);
    ticket += cmdImage(picture);
    ticket += cmdQRCode(productLink());
    write(ticket);
}

void TicketPrinter::testTicket()
{
    testTicket(QStringLiteral("default"));
}

void TicketPrinter::createAndPrintTicket()
{
    QSqlTableModel model(nullptr, Baza::instance()->database());
    model.setTable(QStringLiteral("ticket"));
    model.insertRow(0);
    // The id is a number from the database; anything else filters nothing.
    const QVariant id = model.query().lastInsertId();
    bool isNumber = false;
    const qlonglong number = id.toLongLong(&isNumber);
    model.setFilter(QStringLiteral("id IS %1").arg(isNumber ? QString::number(number) : QStringLiteral("NULL")));
    model.select();
    qDebug() << objectName() << model.record();
}

void TicketPrinter::printTicket(QSqlRecord record, QString type)
{
    // A disabled printer drops the ticket with a warning only; ticketFailed is not emitted.
    if (!m_enabled) {
        qWarning() << objectName() << "Stampac je onemogucen";
        return;
    }
    // Escapes are decoded before the record is filled in, so a percent sign inside a value is not
    // taken for an escape. write() is virtual, which lets Epson put its status check in between.
    write(TicketTemplate::fill(TicketTemplate::decodeEscapes(m_templates.value(type)), record));
}

void TicketPrinter::printTicket(QSqlRecord record)
{
    printTicket(record, QStringLiteral("default"));
}

void TicketPrinter::printTicket(QJsonObject row, QString type)
{
    if (!m_enabled) {
        qWarning() << objectName() << "Stampac je onemogucen";
        return;
    }
    write(TicketTemplate::fill(TicketTemplate::decodeEscapes(m_templates.value(type)), row));
}

void TicketPrinter::printTicket(QJsonObject row)
{
    printTicket(row, QStringLiteral("default"));
}

// ---- state

void TicketPrinter::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    qDebug() << objectName() << (busy ? " pocinje stampa" : " zavrsena stampa");
    // The new state is stored before any signal goes out, so a slot that asks the printer reads
    // the current value.
    m_busy = busy;
    Object::setBusy(busy);
    emit busyChanged(busy);
}

void TicketPrinter::setEnabled(bool arg)
{
    if (m_enabled == arg)
        return;
    m_enabled = arg;
    emit enabledChanged(arg);
    // Listeners can use the signal that carries the value or the plain pair; both are sent for
    // each change.
    if (arg)
        emit enabled();
    else
        emit disabled();
}

void TicketPrinter::setDisabled(bool arg)
{
    setEnabled(!arg);
}

void TicketPrinter::enable()
{
    setEnabled(true);
}

void TicketPrinter::disable()
{
    setEnabled(false);
}

void TicketPrinter::openDrawer()
{
    // Empty when drawerPin is neither 2 nor 5, which is reported instead of sending nothing.
    const QByteArray command = cmdDrawer();
    if (command.isEmpty()) {
        setLastError(QStringLiteral("Nije podešen drawerPin (2 ili 5) za otvaranje fioke"));
        return;
    }
    // The drawer hangs on the printer: with no queue named and no port
    // wired to `sent` (the port left off in the configuration) the command
    // would reach nothing, and the one who asked would never learn it.
    if (m_localPrinter.isEmpty() && !isSignalConnected(QMetaMethod::fromSignal(&TicketPrinter::sent))) {
        setLastError(QStringLiteral("Štampač nije povezan ni sa jednim portom"));
        return;
    }
    write(command);
}

void TicketPrinter::setLocalPrinter(QString arg)
{
    // Only the name is kept: `write` picks the queue or the port each time,
    // so clearing the name brings the port back and the configuration's
    // connections to `sent` are never cut.
    if (m_localPrinter == arg)
        return;
    m_localPrinter = arg;
    emit localPrinterChanged(arg);
}

void TicketPrinter::rawPrint(QByteArray data)
{
    QString error;
    // Success means that the spooler took the whole job, not that the paper has been printed. The
    // signal is emitted before this method returns, which ReceiptOutput::write depends on.
    if (spoolRawData(m_localPrinter, data, &error)) {
        emit ticketCompleted();
        return;
    }
    qCritical() << objectName() << "WINDOWS ERROR" << error;
    // Whoever waits on the printer (the drawer, a ticket) reads why.
    setLastError(QStringLiteral("Štampač %1 nije primio podatke: %2").arg(m_localPrinter, error));
    emit ticketFailed();
}

// `error` must not be null, as it is written on each path. The result is true only for a job taken
// completely.
bool TicketPrinter::spoolRawData(const QString &queue, const QByteArray &data, QString *error)
{
    // An empty name would reach the spooler's default queue.
    if (queue.isEmpty()) {
        qDebug() << "QWin32PrintEngine::initialize: OpenPrinter failed";
        *error = QStringLiteral("no queue named");
        return false;
    }
    RawPrintJob job(*m_spooler);
    const RawPrintJob::Outcome outcome = job.print(queue, QStringLiteral("Ticket"), data);
    if (outcome == RawPrintJob::NotOpened)
        qDebug() << "QWin32PrintEngine::initialize: OpenPrinter failed";
    // Part of a ticket counts as a failure, and it gets its own text instead of the job's.
    if (outcome == RawPrintJob::PartlyTaken)
        *error = QStringLiteral("partly taken");
    else
        *error = job.errorText();
    return outcome == RawPrintJob::Printed;
}

// ---- byte stream

void TicketPrinter::read(const QByteArray &data)
{
    emit received(data);
}

qint64 TicketPrinter::write(const QByteArray &data)
{
    // The returned size is the same whether or not the queue took the data; a caller learns of a
    // failure through ticketFailed.
    if (!m_localPrinter.isEmpty())
        rawPrint(data);
    else
        emit sent(data);
    return data.size();
}

// ---- command builders

QByteArray TicketPrinter::translate(QString in)
{
    return TicketTemplate::translate(in);
}

QByteArray TicketPrinter::cmdQRCode(QString text)
{
    // With a mode other than 0 the printer draws the symbol itself, and the mirror gets no code.
    if (m_qrMode != 0)
        return EscPosQrCode::command(text, m_qrSize);
    QString error;
    const QImage picture = EscPosQrCode::picture(text, m_qrSize, &error);
    if (picture.isNull() && !error.isEmpty())
        qCritical() << objectName() << "QR kod nije napravljen" << error;
    // Starts a new line for the picture in the mirror only; the returned bytes contain no such
    // line break.
    m_mirrorCursor.insertText(QStringLiteral("\n"));
    if (!picture.isNull())
        m_mirrorCursor.insertImage(picture);
    return cmdImage(picture);
}

QByteArray TicketPrinter::cmdQRCodeZ91(QString text)
{
    // Declares three parameters instead of the usual four, whatever qrMode says, and leaves the
    // mirror unchanged.
    return EscPosQrCode::command(text, m_qrSize, 3);
}

QByteArray TicketPrinter::cmdImage(QImage image)
{
    // 27 selects the column form; any other value gives the raster form.
    if (m_imageMode == 27) {
        qDebug() << objectName() << "ESC * image mode";
        return EscPosImage::columnMode(image);
    }
    qDebug() << objectName() << "GS v 0 image mode";
    return EscPosImage::rasterMode(image);
}

void TicketPrinter::applyLogo(QImage *image)
{
    const QImage logo(QStringLiteral(":/RES/vostrana-logo.png"));
    // Without either picture the scale below would divide by zero.
    if (!image || image->isNull() || logo.isNull())
        return;
    const qint64 W = image->width();
    const qint64 H = image->height();
    // The logo gets a tenth of the picture's area. On 200 × 200 pixels that is 4000; a 100 × 50
    // logo scales by 0.894 to 89 × 44 and starts at x = 56.
    const double scale = std::sqrt(double(qint64(0.1 * double(W * H))) / double(logo.width() * logo.height()));
    const int d = int(std::floor(logo.width() * scale));
    const int e = int(std::floor(logo.height() * scale));
    const int x = int(W / 2) - d / 2;
    QPainter painter(image);
    // White goes under the logo first, so that the picture does not show through its transparent
    // parts.
    painter.fillRect(x, 0, d, e, Qt::white);
    painter.drawImage(QRect(x, 0, d, e), logo.scaled(d, e, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

QByteArray TicketPrinter::cmdFontSize(int width, int height)
{
    QFont font = m_mirrorDocument.defaultFont();
    // Twice the point size at half the stretch imitates double height at normal width. The mirror
    // does not show `width`, and any height above 0 looks the same there.
    if (height != 0) {
        font.setPointSizeF(font.pointSizeF() * 2);
        font.setStretch(50);
    } else {
        font.setStretch(100);
    }
    QTextCharFormat format;
    format.setFont(font);
    // A format change opens a new block, so in the mirror it also begins a new line; journalLines
    // allows for this.
    m_mirrorCursor.insertBlock(QTextBlockFormat(), format);
    m_mirrorCursor.setCharFormat(format);
    QByteArray out("\x1D\x21", 2);
    // Both values count extra sizes, 0 being normal: (0, 1) gives 0x01 and (1, 1) gives 0x11.
    out.append(char((width * 16 + height) & 0xFF));
    return out;
}

QByteArray TicketPrinter::cmdFontSize(int width)
{
    return cmdFontSize(width, 0);
}

QByteArray TicketPrinter::cmdFontSize()
{
    return cmdFontSize(0, 0);
}

QByteArray TicketPrinter::cmdReset()
{
    // Emptying the mirror is part of the reset, so a picture or preview of the old content must be
    // taken earlier.
    m_mirrorDocument.clear();
    QByteArray out("\x1B\x40", 2);
    // Comes after the initialize command, which would otherwise undo the chosen code page. 0
    // leaves the printer's own default.
    if (m_codePage != 0)
        out += cmdCodePage(m_codePage);
    return out;
}

QByteArray TicketPrinter::cmdBold(bool enable)
{
    // The preview shows bold where the paper will.
    QTextCharFormat format;
    format.setFontWeight(enable ? QFont::Bold : QFont::Normal);
    // Without a selection this changes only the format of text inserted from now on.
    m_mirrorCursor.mergeCharFormat(format);
    return QByteArray("\x1B\x47", 2) + char(enable ? 1 : 0);
}

QByteArray TicketPrinter::cmdBold()
{
    return cmdBold(true);
}

QByteArray TicketPrinter::cmdCodePage(int code)
{
    return QByteArray("\x1B\x74", 2) + char(code & 0xFF);
}

QByteArray TicketPrinter::cmdUTF8(int code)
{
    return QByteArray("\x1C\x28\x43\x02\x00\x30\x02", 7) + char(code & 0xFF);
}

QByteArray TicketPrinter::cmdAlign(Qt::Alignment alignment)
{
    char n = 0;
    // Qt::AlignCenter contains AlignHCenter and gives 1. Left, justified and purely vertical
    // alignments stay at 0.
    if (alignment & Qt::AlignHCenter)
        n = 1;
    else if (alignment & Qt::AlignRight)
        n = 2;
    return QByteArray("\x1B\x61", 2) + n;
}

QByteArray TicketPrinter::cmdFont(int font)
{
    return QByteArray("\x1B\x4D", 2) + char(font & 0xFF);
}

QByteArray TicketPrinter::cmdCut(bool partial)
{
    // The leading line feed prints a line still waiting in the buffer and puts the printer at a
    // line start, where it accepts the cut.
    return partial ? QByteArray("\x0A\x1D\x56\x31", 4) : QByteArray("\x0A\x1D\x56\x30", 4);
}

QByteArray TicketPrinter::cmdCut()
{
    return cmdCut(false);
}

QByteArray TicketPrinter::cmdDrawer()
{
    // Pulse 0x32 on, 0xC8 off in 2 ms units: 100 ms on, 400 ms off.
    if (m_drawerPin == 2)
        return QByteArray("\x1B\x70\x30\x32\xC8", 5);
    if (m_drawerPin == 5)
        return QByteArray("\x1B\x70\x31\x32\xC8", 5);
    // openDrawer takes the empty result as a missing or unknown pin.
    return QByteArray();
}

QByteArray TicketPrinter::cmdText(QString text)
{
    // Text lands at the mirror cursor, which a caller may have moved; the bytes are appended
    // wherever the caller puts them. Without a codec they are UTF-8.
    m_mirrorCursor.insertText(text);
    return m_textCodec ? m_textCodec->fromUnicode(text) : text.toUtf8();
}

void TicketPrinter::loadTextCodec()
{
    // Needs to run after m_textEncoding changes for cmdText to use the new encoding. An unknown
    // name gives null, and cmdText then falls back to UTF-8.
    m_textCodec = QTextCodec::codecForName(m_textEncoding.toUtf8());
    if (m_textCodec)
        return;
    QStringList names;
    for (const QByteArray &name : QTextCodec::availableCodecs())
        names << QString::fromLatin1(name);
    qCritical() << objectName() << "Nije prepoznat textEncoding " << m_textEncoding
                << ", Odabrati jedan od: " << ("(" + names.join(QStringLiteral(", ")) + ")");
}

void TicketPrinter::calibrateFont()
{
    if (!hasGui())
        return;
    // One point at a time from the current size, within 1 to 100 points:
    // the search stops even when no size fits or every size does.
    QFont font = m_mirrorDocument.defaultFont();
    // The weight stays in the font that becomes the default below, so text is drawn with the
    // weight it was measured with.
    font.setWeight(75);
    int lo = 1;
    int hi = 100;
    // A font sized in pixels reports -1 points; the bound turns that into 1.
    int p = qBound(lo, font.pointSize(), hi);
    // In a fixed-width font any character would do; m_textWidth zeros measure one full line.
    const QString zeros(qMax(0, m_textWidth), QLatin1Char('0'));
    // If 10 points fit and 11 do not, a start at 9 raises lo to 10, tries 11, lowers hi to 10 and
    // stops.
    do {
        font.setPointSize(p);
        const int w = QFontMetrics(font).horizontalAdvance(zeros);
        qDebug() << objectName() << "Font" << font << " znakova " << m_textWidth << ", odnos " << w << m_pixelWidth;
        if (w > m_pixelWidth) {
            hi = qMax(lo, p - 1);
            p = hi;
        } else {
            lo = p;
            p = qMin(hi, p + 1);
        }
    } while (lo < hi);
    // `lo` is the largest size found to fit, or 1 when none did.
    font.setPointSize(lo);
    m_mirrorDocument.setDefaultFont(font);
    qDebug() << objectName() << "Prilagodjen font " << font;
}

// ---- settings

void TicketPrinter::setDpi(int dpi)
{
    // An unchanged value returns before the signal, here and in the setters below, so two
    // properties bound to each other do not call back and forth endlessly.
    if (m_dpi == dpi)
        return;
    m_dpi = dpi;
    emit dpiChanged();
}

void TicketPrinter::setPrintMode(int printMode)
{
    if (m_printMode == printMode)
        return;
    // 1 makes ESIRThermalPrinter::print send the mirror as a picture instead of text.
    m_printMode = printMode;
    emit printModeChanged();
}

void TicketPrinter::setQrSize(int qrSize)
{
    if (m_qrSize == qrSize)
        return;
    // Pixels per module in the drawn QR picture; in the printer's own command only the low byte is
    // sent.
    m_qrSize = qrSize;
    emit qrSizeChanged(qrSize);
}

void TicketPrinter::setQrCorrection(int qrCorrection)
{
    if (m_qrCorrection == qrCorrection)
        return;
    m_qrCorrection = qrCorrection;
    emit qrCorrectionChanged(qrCorrection);
}

void TicketPrinter::setTextWidth(int textSize)
{
    if (m_textWidth == textSize)
        return;
    // Characters per line; the mirror's font follows at the next calibrateFont.
    m_textWidth = textSize;
    emit textWidthChanged(textSize);
}

void TicketPrinter::setPixelWidth(int pixelWidth)
{
    if (m_pixelWidth == pixelWidth)
        return;
    // Dots per line: calibrateFont fits the text into it, and the receipt and test pictures are
    // made this wide.
    m_pixelWidth = pixelWidth;
    emit pixelWidthChanged(pixelWidth);
}

void TicketPrinter::setPaperWidth(int paperWidth)
{
    if (m_paperWidth == paperWidth)
        return;
    m_paperWidth = paperWidth;
    emit paperWidthChanged(paperWidth);
}

void TicketPrinter::setDrawerPin(int drawerPin)
{
    if (m_drawerPin == drawerPin)
        return;
    m_drawerPin = drawerPin;
    emit drawerPinChanged(drawerPin);
}

void TicketPrinter::setTextEncoding(QString textEncoding)
{
    if (m_textEncoding == textEncoding)
        return;
    m_textEncoding = textEncoding;
    emit textEncodingChanged(textEncoding);
}

void TicketPrinter::setCodePage(int codePage)
{
    if (m_codePage == codePage)
        return;
    // Reaches the printer with the next cmdReset, and only when it is not 0.
    m_codePage = codePage;
    emit codePageChanged(codePage);
}

void TicketPrinter::setImageMode(int imageMode)
{
    if (m_imageMode == imageMode)
        return;
    m_imageMode = imageMode;
    emit imageModeChanged(imageMode);
}

void TicketPrinter::setQrMode(int qrMode)
{
    if (m_qrMode == qrMode)
        return;
    // 0 draws the QR code as a picture, which also appears in the mirror.
    m_qrMode = qrMode;
    emit qrModeChanged(qrMode);
}

void TicketPrinter::setFontB(bool fontB)
{
    if (m_fontB == fontB)
        return;
    m_fontB = fontB;
    emit fontBChanged(fontB);
}
