#pragma once

#include "TicketPrinter.h"

#include <QByteArray>
#include <QTimer>

// The entrance-ticket printer of a car park: every ticket is confirmed by
// the printer before the barrier may open. A write first asks for the
// printer's status (DLE EOT 1); only a ready answer sends the ticket,
// followed by GS r 1, whose answer reports the ticket done. Any other
// status, or five seconds without the expected answer, drops the ticket.
class Epson : public TicketPrinter
{
    Q_OBJECT

public:
    Q_INVOKABLE Epson();

    static constexpr int statusTimeout = 5000;

    // Template bytes of the parking ticket this printer starts with.
    static QByteArray parkingTemplate();

    QByteArray pendingTicket() const { return m_pendingTicket; }
    const QTimer &statusTimer() const { return m_statusTimer; }

public slots:
    void timeout();
    // Kept for configurations that connect it; status is read by readChar.
    void newStatus();
    void readChar(char ch);
    void read(const QByteArray &data) override;
    qint64 write(const QByteArray &data) override;

private:
    // An automatic status block has four bytes; collected, not interpreted.
    int m_asbLength = 0;
    char m_asbBuffer[4] = {0, 0, 0, 0};
    QByteArray m_pendingTicket;
    QTimer m_statusTimer;
};
