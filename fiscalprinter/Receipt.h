#pragma once

#include "Payment.h"
#include "ReceiptItem.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

#include <memory>

class Address;
class Contact;
class DeliveryType;
class Document;
class FPReceipt;
class InstallmentModel;
class ReceiptItemsModel;
class ReceiptPaymentsModel;
class SqlTransaction;

// A receipt put together outside the document screens (the point-of-sale
// menu, the receipt intake services): lines, payments, installments,
// customer, contact, delivery and note. It checks itself after every change
// and reports each section as ready, empty or in error, and it fills its
// own printable receipt for a fiscal printer.
class Receipt : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool queued READ queued WRITE setQueued NOTIFY queuedChanged)
    Q_PROPERTY(bool printing READ isPrinting WRITE setPrinting NOTIFY printing)
    Q_PROPERTY(bool deleteMe READ deleteMe WRITE setDeleteMe NOTIFY deleteMeChanged)
    Q_PROPERTY(int fiscalId READ fiscalId WRITE setFiscalId NOTIFY fiscalIdChanged)
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY readOnlyChanged)
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY statusChanged)

public:
    Q_INVOKABLE explicit Receipt(QObject *parent);
    Q_INVOKABLE Receipt();
    ~Receipt() override;

    FPReceipt *fpReceipt = nullptr;
    QSqlRecord documentRecord;
    int documentId = 0;
    int number = 0;
    QString code;
    QString type;
    QDateTime issueDate;
    QString description;
    bool fiscal = true;
    int customerId = 0;
    int guarantorId = 0;
    int supplierId = 0;
    int companyId = 0;
    int userId = 0;
    int shiftId = 0;
    DeliveryType *deliveryType = nullptr;
    QDate deliveryDate;
    Address *deliveryAddress = nullptr;
    Contact *contact = nullptr;
    QString note;
    int cashierId = 0;
    QString cashierUsername;
    QString cashierPassword;
    QString cashierName;

    bool queued() const { return m_queued; }
    bool isPrinting() const { return m_printing; }
    bool deleteMe() const { return m_deleteMe; }
    int fiscalId() const { return m_fiscalId; }
    bool readOnly() const { return m_status == QLatin1String("ok"); }
    QString status() const { return m_status; }

    ReceiptItemsModel *itemsModel();
    ReceiptPaymentsModel *paymentsModel();
    InstallmentModel *installmentModel();

    void addItem(ReceiptItem item);
    void stornoItem(ReceiptItem item);
    Q_INVOKABLE void clear();

    double total() const;
    double paymentTotal() const;
    double balance() const;
    double discountSum() const;
    bool hasContent() const;
    bool isEmpty() const;
    double taxBaseSum() const;
    double taxAmountSum() const;

    Q_INVOKABLE void prepareFPReceipt();
    // Rebuilds the printable receipt and hands it to a fiscal printer, for
    // callers that cannot name the printer's classes; the outcome comes as
    // completed() or failed(). False when the object is no fiscal printer.
    Q_INVOKABLE bool printOn(QObject *fiscalPrinter);

    // --- loading and storage
    Q_INVOKABLE bool loadDocumentById(int id);
    bool save();
    bool updateStatus(const QString &status);
    void fillSample();
    // Keeps the object registered at that path as the printer to use.
    QObject *setPrinterPath(const QString &path);
    QObject *printer() const { return m_printer; }

signals:
    void completed();
    void failed();
    void queuedChanged(bool arg);
    void printing(bool arg);
    void deleteMeChanged(bool arg);
    void itemsChanged();
    void paymentsChanged();
    void itemsReady();
    void itemsEmpty();
    void itemsError();
    void paymentsReady();
    void paymentsEmpty();
    void paymentsError();
    void noteReady();
    void noteEmpty();
    void noteError();
    void installmentReady();
    void installmentEmpty();
    void installmentError();
    void customerReady();
    void customerEmpty();
    void customerError();
    void contactReady();
    void contactEmpty();
    void contactError();
    void deliveryReady();
    void deliveryEmpty();
    void deliveryError();
    void receiptReady(bool ready);
    void receiptEmpty();
    void subjectReady();
    void subjectEmpty();
    void subjectError();
    void guarantorReady();
    void guarantorEmpty();
    void guarantorError();
    void fiscalIdChanged(int fiscalId);
    void readOnlyChanged(bool readOnly);
    void statusChanged(QString status);

public slots:
    void loadDocument(Document *document);
    void setQueued(bool arg);
    void setPrinting(bool arg);
    void setDeleteMe(bool arg);
    void notifyCompleted();
    void notifyFailed();
    void appendPayment(Payment p);
    bool validate();
    void setFiscalId(int fiscalId);
    void setStatus(QString status);

private:
    QList<ReceiptItem> &lines();
    const QList<ReceiptItem> &lines() const;
    // Ends the save: forgets the document's id and takes its rows back.
    bool rollback(SqlTransaction &transaction);
    bool saveInventoryDifferences(QSqlDatabase db, std::unique_ptr<Document> &differences);

    ReceiptItemsModel *m_items = nullptr;
    ReceiptPaymentsModel *m_payments = nullptr;
    InstallmentModel *m_installments = nullptr;
    QObject *m_printer = nullptr;
    bool m_queued = false;
    bool m_printing = false;
    bool m_deleteMe = false;
    int m_fiscalId = 1;
    QString m_status;
};
