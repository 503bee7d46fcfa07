#pragma once

#include "Object.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QString>

class FPReceipt;
class FiscalPrinter;
class QWebSocket;
class WebSocketServer;

// Fiscal receipts from another program over a web socket. Each message is
// one JSON object: the sender's tax table and a document, which becomes a
// printable receipt for the configured fiscal printer. The sender gets an
// empty object at once and, on the same connection, one answer per
// document: the printer's receipt number or the error.
//
// Printing needs an accept list on the server ("WebSocketServer::acceptList")
// that names the client, or a token that the client presents; otherwise
// documents are refused and the tax table is left alone. Receipts are
// children of the intake until their answer is sent, then released.
class FiscalWSS : public Object
{
    Q_OBJECT
    Q_PROPERTY(QString printer READ printer WRITE setPrinter NOTIFY printerChanged)
    Q_PROPERTY(bool mergeItems READ mergeItems WRITE setMergeItems NOTIFY mergeItemsChanged)
    Q_PROPERTY(QString mergeName READ mergeName WRITE setMergeName NOTIFY mergeNameChanged)
    // Clients present it as "Authorization: Bearer …" or "?token=…".
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY tokenChanged)

public:
    Q_INVOKABLE explicit FiscalWSS(QObject *parent = nullptr);
    ~FiscalWSS() override;

    QString printer() const { return m_printer; }
    bool mergeItems() const { return m_mergeItems; }
    QString mergeName() const { return m_mergeName; }
    QString token() const { return m_token; }
    WebSocketServer *server() const { return m_server; }
    // Receipts handed out and not yet answered.
    int pendingReceipts() const { return m_channels.size(); }

signals:
    void printerChanged(QString printer);
    void mergeItemsChanged(bool mergeItems);
    void mergeNameChanged(QString mergeName);
    void tokenChanged(QString token);

public slots:
    void onMessage(QByteArray data, QWebSocket *ws = nullptr);
    void setPrinter(QString printer);
    // A refused document comes back with its lastError set.
    FPReceipt *receiptFromJson(QJsonObject r);
    void onReceiptFailed();
    void onReceiptCompleted();
    FiscalPrinter *fiscalPrinter();
    void setMergeItems(bool mergeItems);
    void setMergeName(QString mergeName);
    void setToken(QString token);

private:
    // Why the client (null: the caller) may not print; empty when it may.
    QString refusalOf(QWebSocket *ws) const;
    void mergeTaxes(const QJsonObject &message);
    void readSales(FPReceipt *receipt, const QJsonArray &sales, FiscalPrinter *printer);
    void readMergedSales(FPReceipt *receipt, const QJsonArray &sales, FiscalPrinter *printer);
    void readPayments(FPReceipt *receipt, const QJsonArray &payments);
    bool checkTax(FPReceipt *receipt, int taxId);
    void answer(FPReceipt *receipt, const QJsonObject &document, const char *slot);
    void sendJson(QWebSocket *ws, const QJsonObject &answer);

    QString m_printer;
    bool m_mergeItems = false;
    QString m_mergeName;
    QString m_token;
    WebSocketServer *m_server = nullptr;
    // The client of each receipt not yet answered; null when the message
    // came without one, or once the client has gone.
    QMap<FPReceipt *, QPointer<QWebSocket>> m_channels;
};
