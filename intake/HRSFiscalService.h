#pragma once

#include "AcceptList.h"
#include "FiscalService.h"
#include "HrsRequest.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

class FPReceipt;
class FiscalPrinter;
class QTcpServer;

// Fiscal receipts from a hotel system over TCP in the HRS line protocol:
// requests end with 0x04; a header line of fields split at 0x1C and, for a
// receipt ("Check"), one record line per sale, discount or payment. A
// receipt is answered once the printer has printed or refused it; sign-in,
// test and file messages are answered at once.
//
// One client is served at a time and one receipt is in hand at a time: a
// second "Check" while one is with the printer is answered as busy. The
// service listens on `port` (5197 unless set; it moves when the setting
// changes). Receipts are printed only for peers on the accept list; without
// a list, every "Check" is refused. The list comes with the settings, which
// may be after clients have connected: setting or changing it disconnects
// the client that is not on it.
class HRSFiscalService : public FiscalService
{
    Q_OBJECT
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString acceptList READ acceptList WRITE setAcceptList NOTIFY acceptListChanged)

public:
    Q_INVOKABLE explicit HRSFiscalService(QObject *parent = nullptr);
    ~HRSFiscalService() override;

    // The port listened on; the configured one while not listening.
    int port() const;
    QString acceptList() const { return m_acceptList.text(); }
    FPReceipt *receipt() const { return m_receipt; }

signals:
    void portChanged(int port);
    void acceptListChanged(QString acceptList);

public slots:
    void setPort(int port);
    void setAcceptList(QString acceptList);
    void onNewConnection();
    void onDisconnected();
    void onReadyRead();
    // Requests from another component; answers go to the active client.
    void read(QByteArray data);
    void parseRequest(QByteArray data);
    void writeErrorCode(int error, QString message = QStringLiteral("OK"));
    void onReceiptCompleted();
    void onReceiptFailed();
    FiscalPrinter *fiscalPrinter();

private:
    void listen();
    // Why the client (null: the caller) may not have receipts printed;
    // empty when it may.
    QString refusalOf(const QTcpSocket *client) const;
    QString refusalOfSource(const QObject *source) const;
    void feed(const QByteArray &data, QTcpSocket *from, const QString &refusal);
    void handleRequest(const QByteArray &data, QTcpSocket *from, const QString &refusal);
    void check(const HrsRequest::Request &request, QTcpSocket *from, const QString &refusal);
    bool fillReceipt(const HrsRequest::Request &request, FiscalPrinter *printer, QString *error);
    void answer(QTcpSocket *to, int code, const QString &message);

    int m_port = 5197;
    QPointer<QTcpSocket> m_active;
    QTcpServer *m_listener = nullptr;
    QPointer<FiscalPrinter> m_fiscalPrinter;
    FPReceipt *m_receipt = nullptr;
    HrsRequest::Stream m_stream;
    AcceptList m_acceptList;
    // The client of the receipt with the printer, and whether one is.
    QPointer<QTcpSocket> m_asking;
    bool m_askingKnown = false;
    bool m_inFlight = false;
};
