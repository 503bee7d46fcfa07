#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

class FiscalPrinter;
class Receipt;

// Base of the adapters through which hotel systems hand a guest's bill to a
// fiscal printer. An adapter is wired like a device to a byte source (its
// `received` to our `read`, our `sent` to its `write`), reads each request
// into its receipt, hands the printable receipt to the fiscal printer named
// by `printer` and writes the answer back.
//
// Wired to a TCP server through `receivedFrom` → `readFrom` and `sentTo` →
// `writeTo`, every answer goes to the client that asked, also when it
// falls due after another client's request. A source that keeps an accept
// list must have one set before the adapter prints for it. One receipt is
// with the printer at a time: while it is, new receipts are refused.
class FiscalImport : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString printer READ printer WRITE setPrinter NOTIFY printerChanged)
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)
    Q_PROPERTY(QString lastError READ lastError WRITE setLastError NOTIFY lastErrorChanged)

public:
    explicit FiscalImport(QObject *parent = nullptr);
    ~FiscalImport() override;

    QString printer() const { return m_printer; }
    bool busy() const { return m_busy; }
    QString lastError() const { return m_lastError; }
    // The receipt is with the printer and not yet reported back.
    bool inFlight() const { return m_inFlight; }

    // Read into anew by every request, reused.
    Receipt *receipt = nullptr;
    // The fiscal printer found for the path; none until one is.
    QPointer<FiscalPrinter> printerObject;
    // Hotel payment code → fiscal payment type.
    QMap<int, int> paymentMap;

signals:
    void printerChanged(QString printer);
    void received(QByteArray data);
    void sent(QByteArray data);
    void busyChanged(bool busy);
    void lastErrorChanged(QString lastError);
    // An answer for one client of a server that keeps several.
    void sentTo(QByteArray data, QTcpSocket *socket);

public slots:
    virtual void receiptCompleted() = 0;
    virtual void receiptFailed() = 0;
    virtual void read(QByteArray data) = 0;
    void write(QByteArray data);
    void setPrinter(QString printer);
    void setBusy(bool busy);
    void setLastError(QString lastError);
    // A request with the client that sent it (TcpServer::receivedFrom).
    void readFrom(QByteArray data, QTcpSocket *socket);

protected:
    // Called first by read(): answers go to whoever sent this request.
    void beginRequest();
    // The client of the request being read; null for the shared channel.
    QTcpSocket *askingSocket() const { return m_asking.socket; }
    // Whether the request's source may have us print.
    bool mayPrint() const { return m_mayPrint; }
    // The text a refused source gets.
    static QString refusedText();
    // A new receipt cannot be handed over now: the printer or this
    // adapter is still working on one.
    bool refusesNewReceipt() const;
    // Rebuilds the printable receipt and, once the current request is read,
    // has the printer check the items of its lines and take it; the outcome
    // comes to receiptCompleted() or receiptFailed().
    void handOver();
    // The error a failed receipt reports: its own, else the printer's.
    QString printerError() const;

private slots:
    void giveToPrinter();
    void onPrinted();
    void onPrintFailed();

private:
    // Where an answer goes: the shared channel, or one client (null once
    // it has gone).
    struct Channel {
        bool viaSocket = false;
        QPointer<QTcpSocket> socket;
    };

    QString m_printer;
    bool m_busy = false;
    QString m_lastError;
    bool m_inFlight = false;
    bool m_mayPrint = true;
    Channel m_next;     // set by readFrom for the read() it calls
    Channel m_asking;   // the request being read
    Channel m_printing; // the receipt with the printer
    Channel m_replyTo;  // where write() sends now
};
