/*
 * Holds a ticket back until the printer has answered. write() parks the bytes in m_pendingTicket
 * and sends only a status request; the answers come in through read() and are sorted byte by byte
 * in readChar, which releases the ticket, completes it or drops it. A non-empty m_pendingTicket
 * means a ticket is still open, and one timer guards both waits.
 */
#include "Epson.h"

#include <QDebug>

namespace {

// DLE EOT 1: transmit the printer status.
const QByteArray statusRequest("\x10\x04\x01", 3);
// GS r 1: transmit the paper sensor status, answered once what came
// before it has been printed.
const QByteArray printedRequest("\x1D\x72\x01", 3);

} // namespace

Epson::Epson()
    : TicketPrinter(nullptr)
{
    // As a child the timer follows the printer to another thread; being a member, it is destroyed
    // before the QObject base could delete its children.
    m_statusTimer.setParent(this);
    m_statusTimer.setSingleShot(true);
    m_statusTimer.setInterval(statusTimeout);
    connect(&m_statusTimer, &QTimer::timeout, this, &Epson::timeout);
    setTicketData(parkingTemplate());
}

QByteArray Epson::parkingTemplate()
{
    const QByteArray wide(24, ' ');
    const QByteArray narrow(12, ' ');
    return "%1B%21%28%1B%61%31PARKING" + wide
        + "%1B%21%02Adresa" + wide
        + "Ulaznica [id]" + narrow
        + "[issue_date]" + narrow
        + "CUVATI DO IZLAZA" + narrow
        + "NEPOSJEDOVANJE POVLACI KAZNU" + narrow
        + "%1D%7C%04%1D%77%03%1D%68%C0%1D%48%00" + narrow
        + "%1D%6B%04[id]%00%1B%21%01" + narrow
        + "Ne odgovaramo za stete na vozilima" + wide
        + "%1D%56%42%02";
}

qint64 Epson::write(const QByteArray &data)
{
    // The returned size says only that the ticket was accepted for waiting; success or failure
    // comes later by signal.
    setBusy(true);
    m_pendingTicket = data;
    TicketPrinter::write(statusRequest);
    m_statusTimer.start();
    return data.size();
}

void Epson::read(const QByteArray &data)
{
    TicketPrinter::read(data);
    for (const char ch : data)
        readChar(ch);
}

void Epson::readChar(char ch)
{
    const uchar byte = uchar(ch);
    // The mask checks the fixed bits of a status answer. 0x16 and 0x1E both pass it, but only 0x16
    // counts as ready.
    if ((byte & 0x93) == 0x12) {
        if (byte != 0x16) {
            qCritical() << objectName() << " nije spreman za rad";
            m_pendingTicket.clear();
            emit ticketFailed();
            setBusy(false);
            return;
        }
        qDebug() << objectName() << "Stampac online";
        if (m_pendingTicket.isEmpty())
            return;
        qDebug() << objectName() << "nastavljam stampu ulaznice";
        // The ticket stays pending after it is sent, so that the paper answer or the timeout can
        // still close it.
        m_pendingTicket.append(printedRequest);
        TicketPrinter::write(m_pendingTicket);
        m_statusTimer.start();
        return;
    }
    if ((byte & 0x93) == 0x10) {
        m_asbLength = 1;
        m_asbBuffer[0] = ch;
        return;
    }
    if ((byte & 0x90) == 0) {
        // Bytes two to four of a status block look like the paper answer; a running m_asbLength
        // tells them apart. After the fourth byte it returns to 0.
        if (m_asbLength != 0) {
            m_asbBuffer[m_asbLength] = ch;
            ++m_asbLength;
            if (m_asbLength > 3)
                m_asbLength = 0;
            return;
        }
        m_statusTimer.stop();
        if (!m_pendingTicket.isEmpty()) {
            m_pendingTicket.clear();
            emit ticketCompleted();
        }
        setBusy(false);
    }
}

void Epson::timeout()
{
    qCritical() << objectName() << " timeout";
    // A not-ready answer leaves the timer running with no ticket, and its failure has already been
    // reported.
    if (m_pendingTicket.isEmpty())
        return;
    m_pendingTicket.clear();
    qCritical() << objectName() << " ponistena ulaznica";
    setBusy(false);
    emit ticketFailed();
}

void Epson::newStatus()
{
}
