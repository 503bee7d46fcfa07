#include "FiscalImport.h"

#include "FPReceipt.h"
#include "FiscalPrinter.h"
#include "IntakeAccess.h"
#include "Object.h"
#include "Receipt.h"
#include "ReceiptItemsModel.h"

#include <QDebug>
#include <QTcpSocket>

FiscalImport::FiscalImport(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<QTcpSocket *>("QTcpSocket*");
    receipt = new Receipt(this);
    connect(receipt, &Receipt::completed, this, &FiscalImport::onPrinted);
    connect(receipt, &Receipt::failed, this, &FiscalImport::onPrintFailed);
}

FiscalImport::~FiscalImport()
{
    if (!m_inFlight)
        return;
    // The printer still holds the printable receipt: the receipt goes once
    // the printer is done with it.
    receipt->disconnect(this);
    receipt->setParent(nullptr);
    connect(receipt, &Receipt::completed, receipt, &QObject::deleteLater);
    connect(receipt, &Receipt::failed, receipt, &QObject::deleteLater);
}

void FiscalImport::setPrinter(QString printer)
{
    if (printer == m_printer)
        return;
    QObject *found = printer.isEmpty() ? nullptr : Object::findObject(printer);
    auto *fp = qobject_cast<FiscalPrinter *>(found);
    if (!fp) {
        qCritical() << objectName() << "Nije pronadjen stampac " << printer;
        return;
    }
    if (printerObject)
        disconnect(printerObject, nullptr, this, nullptr);
    connect(fp, SIGNAL(busyChanged(bool)), this, SLOT(setBusy(bool)));
    setBusy(fp->busy());
    printerObject = fp;
    m_printer = printer;
    emit printerChanged(printer);
}

void FiscalImport::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void FiscalImport::setLastError(QString lastError)
{
    if (!lastError.isEmpty())
        qCritical().noquote() << objectName() << lastError;
    if (m_lastError == lastError)
        return;
    m_lastError = lastError;
    emit lastErrorChanged(lastError);
}

// ------------------------------------------------------------ channels

void FiscalImport::readFrom(QByteArray data, QTcpSocket *socket)
{
    m_next.viaSocket = true;
    m_next.socket = socket;
    read(data);
    m_next = Channel();
}

void FiscalImport::beginRequest()
{
    m_asking = m_next;
    m_replyTo = m_asking;
    // The server that delivered the request (its clients passed its list),
    // or no sender at all: a call from this program.
    m_mayPrint = IntakeAccess::sourceRestricted(sender());
}

QString FiscalImport::refusedText()
{
    return tr("Pristup nije dozvoljen: izvor zahtjeva nema listu dozvoljenih adresa");
}

void FiscalImport::write(QByteArray data)
{
    if (!m_replyTo.viaSocket) {
        emit sent(data);
        return;
    }
    if (!m_replyTo.socket || m_replyTo.socket->state() != QAbstractSocket::ConnectedState) {
        qCritical() << objectName() << "Klijent se odjavio, odgovor nije poslat" << data.size();
        return;
    }
    emit sentTo(data, m_replyTo.socket);
}

// ------------------------------------------------------------ printing

bool FiscalImport::refusesNewReceipt() const
{
    return m_busy || m_inFlight || receipt->fpReceipt->queued();
}

void FiscalImport::handOver()
{
    receipt->prepareFPReceipt();
    m_printing = m_asking;
    m_inFlight = true;
    // Given to the printer from the event loop, not from inside the
    // source's read: the printer lets events run while it takes a receipt,
    // and a request that the same client sends meanwhile would be left
    // unread by its socket.
    QMetaObject::invokeMethod(this, &FiscalImport::giveToPrinter, Qt::QueuedConnection);
}

void FiscalImport::giveToPrinter()
{
    FPReceipt *printable = receipt->fpReceipt;
    if (!printerObject) {
        printable->setLastError(QStringLiteral("Nije dodijeljen fiskalni stampac"));
        printable->notifyFailed();
        return;
    }
    for (const ReceiptItem &line : receipt->itemsModel()->lines()) {
        if (line.item())
            printerObject->verifyItem(line.item());
    }
    printerObject->printReceipt(printable);
}

QString FiscalImport::printerError() const
{
    const QString own = receipt->fpReceipt->lastError();
    if (!own.isEmpty())
        return own;
    return printerObject ? printerObject->lastError() : QString();
}

void FiscalImport::onPrinted()
{
    m_inFlight = false;
    m_replyTo = m_printing;
    receiptCompleted();
    m_replyTo = m_asking;
}

void FiscalImport::onPrintFailed()
{
    m_inFlight = false;
    m_replyTo = m_printing;
    receiptFailed();
    m_replyTo = m_asking;
}
