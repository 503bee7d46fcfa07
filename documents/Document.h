#pragma once

#include "Record.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>

#include <memory>

class AccessModel;
class Address;
class Contact;
class DeliveryType;
class DocumentFactory;
class DocumentGraphModel;
class DocumentItemModel;
class DocumentPaymentModel;
class DocumentSaveState;
class DocumentType;
class QSqlDatabase;
class Fiscal;
class InstallmentModel;
class Subject;

// One business document (table "document") with everything that belongs
// to it: relations, lines, payments, installments, access events, the
// fiscalization result, the contact person and the delivery address. The
// document saves all of it in one transaction; after a rolled-back save
// every row in memory is as it was before, so the next save starts clean.
class Document : public QObject, public Record
{
    Q_OBJECT
    Q_INTERFACES(Record)

public:
    Q_INVOKABLE explicit Document(QObject *parent = nullptr);
    ~Document() override;

    // --- what the document owns
    DocumentGraphModel *documentGraphModel() const { return m_relations; }
    DocumentItemModel *documentItemModel() const { return m_items; }
    DocumentPaymentModel *documentPaymentModel() const { return m_payments; }
    InstallmentModel *installmentModel() const { return m_installments; }
    AccessModel *accessModel() const { return m_access; }
    Fiscal *fiscal() const { return m_fiscal; }
    Contact *contact() const { return m_contact; }
    Address *deliveryAddress();

    // --- the seven states of the last check: 1 present and right, 0
    // absent and not needed, -1 wanted and missing or wrong
    int itemsState() const { return m_itemsState; }
    int paymentsState() const { return m_paymentsState; }
    int textState() const { return m_textState; }
    int installmentsState() const { return m_installmentsState; }
    int customerState() const { return m_customerState; }
    int contactState() const { return m_contactState; }
    int deliveryState() const { return m_deliveryState; }

    // --- columns
    QString type() const;
    QString status() const;
    QString code() const;
    QString description() const;
    QString note() const;
    int typeId() const;
    int number() const;
    int fiscalId() const;
    int remoteId() const;
    int userId() const;
    int customerId() const;
    int companyId() const;
    int supplierId() const;
    int locationId() const;
    int taxExemptId() const;
    int contactId() const;
    int deliveryAddressId() const;
    int deliveryTypeId() const;
    int guarantorId() const;
    int shiftId() const;
    int fiscalClosureId() const;
    QDate deliveryDate() const;

    void setNumber(int number);
    void setContact(Contact *contact);

    // --- look-ups in the cached models
    Subject *customer() const;
    Subject *company() const;
    Subject *supplier() const;
    Subject *guarantor() const;
    Subject *location() const;
    QString customerName() const;
    QString locationCode() const;
    QString locationName() const;
    QString userName() const;
    DeliveryType *deliveryType() const;
    // The type of type_id, else the first type; null only without types.
    DocumentType *documentType() const;

    // --- derived values
    double taxTotal() const;
    double discountTotal() const;
    double netValueTotal() const;
    QString contactDescription() const;
    QString paymentKindLetter() const;
    QString installmentPlanText() const;
    bool isNewerThan(const Document *other) const;

    // --- numbering: the next number of the type's code in the issue
    // year, drawn under the counter's lock, and the code made from it
    bool generateNumber();
    // The same draw inside a transaction the caller holds on this thread's
    // connection, whatever the status in memory: a sale is numbered in the
    // transaction that stores it, so a number is never used up without it.
    bool generateNumberInTransaction(const QSqlDatabase &db);
    // Before such a transaction: the counter the draw will lock exists.
    void prepareNumber();

    // --- while the point-of-sale core completes the document, the saves
    // that others ask for (a fiscalizer storing its result, a child model
    // that changed) wait for the completion's own transaction, which
    // stores all of it at once; dbSave() then writes nothing and answers
    // true.
    void setSaveHeld(bool held) { m_saveHeld = held; }
    bool isSaveHeld() const { return m_saveHeld; }

    // --- copies
    Document *duplicate() const;

    // --- saving inside a transaction the caller holds (dbSave opens its
    // own): the caller begins it on this thread's connection, ends it, and
    // then tells the document how it ended, so that a rolled-back save
    // leaves the rows in memory as they were.
    bool dbSaveInTransaction();
    // The same, written only while the stored row still has `status` (a
    // closed or deleted sale fiscalized later takes its receipt only as it
    // was when its mark was written); a row found otherwise is marked
    // closed elsewhere, with nothing written.
    bool dbSaveInTransactionWhile(const QString &status);
    void endSave(bool committed);

    // --- rows the cashier deletes from an open document leave their model
    // at once; the stored ones leave the table with the next save, inside
    // its transaction and after the guarded write of the document's own
    // row, so that a document closed or deleted elsewhere meanwhile keeps
    // them. A save that does not commit gives them back, and the lines and
    // payments are then as they were before the deletion.
    void deleteLinesOnSave(const QList<int> &rows);
    void deletePaymentsOnSave(const QList<int> &rows);
    // Why the rows deleted last came back (the save did not commit, or
    // wrote nothing) or were not taken (a read-only document); empty once
    // they are deleted, or before their save.
    QString deletesRefused() const { return m_deletesRefused; }

    // --- a document this program holds as open may have been closed,
    // numbered or deleted meanwhile by another program on the database (an
    // administrator's table window, a script).
    // A save of such a document writes nothing (the row's update holds
    // only while the stored row is open) and marks it closed elsewhere,
    // with the reason in lastError.
    bool isClosedElsewhere() const { return m_closedElsewhere; }
    // The last save wrote nothing because another connection held the
    // database (SQLite): lastError says so in the cashier's words, and the
    // next save tries again.
    bool isLockedOut() const { return m_lockedOut; }
    // Why the document takes no change, in the cashier's words: closed, or
    // waiting for its fiscal device (empty when it takes changes).
    QString readOnlyReason() const;

    // --- a sale whose fiscal receipt is under way (its mark stored in
    // "fiscal_pending", by the completion or found so when the document is
    // read): it is the fiscalizer's until the result is settled. It takes
    // no change (read-only), and dbSave() writes nothing of it; only the
    // completion's own transactions (dbSaveInTransaction) store it.
    bool isFiscalPending() const { return m_fiscalPending; }
    void setFiscalPending(bool pending) { m_fiscalPending = pending; }
    // Asks the table whether the stored row is still open (a document not
    // stored yet, or stored as closed by this program, is taken as it is);
    // a row found closed or deleted marks the document as above. Deletions
    // that do not go through a save ask this first.
    bool stillOpenInTable();
    // The same mark, for a change the caller found itself (the reason is
    // the cashier's to read).
    void markClosedElsewhere(const QString &reason);

    // --- the record side
    bool isModified() const override;
    void fromJson(const QJsonObject &object) override;
    QJsonObject toJson() const override;
    Record *fromSqlRecord(const QSqlRecord &row) override;
    void dbDetach() override;
    bool isReadOnly() const override;
    // The record's sense: true when the document is not ready.
    bool hasErrors() override;

signals:
    void validated();
    void documentReady(bool ready);
    void documentEmpty();
    void typeIdChanged(int typeId);

public slots:
    void init(DocumentFactory *factory = nullptr);
    void clear();
    bool dbSave() override;
    void reverse();
    bool isValid();
    // Why the last check found the document not ready to close, in the
    // cashier's words; empty when it was ready.
    QString notReadyReason() const;
    // The first line whose quantity no line may hold (not finite, out of
    // range, or nothing at three decimals), as a reason; empty when none.
    QString lineQuantityProblem() const;

    void setFiscalId(int id);
    void setRemoteId(int id);
    void setFiscalClosureId(int id);
    void setCompanyId(int id);
    void setGuarantorId(int id);
    void setSupplierId(int id);
    void setUserId(int id);
    void setShiftId(int id);
    void setDocumentOptionId(int id);
    void setDeliveryTypeId(int id);
    void setLocationId(int id);
    void setCustomerId(int id);
    void setDescription(const QString &description);
    void setNote(const QString &note);
    void setCode(const QString &code);
    void setType(const QString &type);
    void setTypeId(int id);
    void setDeliveryAddress(Address *address);
    void setDeliveryDate(const QDate &date);
    void setTaxExemptId(int id);
    void setIssueDate(const QDateTime &date);
    void setReceiptDate(const QDateTime &date);
    void setPaymentDate(const QDateTime &date);
    void setDueDate(const QDateTime &date);

    int documentOptionId() const;
    QDateTime issueDate() const;
    QDateTime receiptDate() const;
    QDateTime dueDate() const;
    QDateTime paymentDate() const;
    QString documentOption() const;
    QString taxExempt() const;

    double total() const;
    double taxBaseSum() const;
    double totalCash() const;
    double paymentAcceptedTotal() const;
    double paymentAmountTotal() const;
    double unpaid() const;
    bool validationWanted() const;
    bool hasRecords() const;
    QString anyDescription() const;

    // Takes the customer and a contact from an access card (a card row:
    // subject_id, name, code).
    void loadFromCard(Record *card);
    void mergeItems(DocumentItemModel *model);
    void mergePayments(DocumentPaymentModel *model);

    void onChildModelChanged();
    void onDocumentItemModelTotalChanged();

private:
    void createModels();
    void holdAddress(Address *address);
    void releaseAddress();
    void setIdColumn(const QString &column, int id);
    bool beginSave();
    void saveRows(int &errors);
    // The document row's own write: guarded while the stored row is open
    // (*movedOn, *storedNow: as Record::dbUpdateWhile has them).
    bool saveOwnRow(bool *movedOn, QVariant *storedNow);
    // Marks the document closed elsewhere after its stored row was found
    // so (status, or empty when the row is gone).
    void closedElsewhere(const QString &storedStatus, bool gone);
    // Counts a failed step of dbSave; the first one becomes lastError,
    // "<what failed>: <the database's reason>".
    void noteSaveFailure(int &errors, const QString &what, const QString &reason);
    // Keeps the lines and payments as they are before the first deletion
    // since the last save; false, with the reason, for a read-only document.
    bool keepBeforeDeletes();
    // The rows deleted since the last save are gone with this one, or come
    // back when it did not commit.
    void settleDeletes(bool committed);
    QJsonObject deliveryAddressJson() const;
    QJsonObject contactJson() const;

    DocumentGraphModel *m_relations = nullptr;
    DocumentItemModel *m_items = nullptr;
    DocumentPaymentModel *m_payments = nullptr;
    InstallmentModel *m_installments = nullptr;
    AccessModel *m_access = nullptr;
    Fiscal *m_fiscal = nullptr;
    Contact *m_contact = nullptr;
    Address *m_address = nullptr;
    // A save runs once: the rows it writes announce changes that would
    // otherwise save the document again from within its own save.
    bool m_saving = false;
    bool m_saveHeld = false;
    // Set while the rows are read from the database: what was stored is
    // taken as it is, nothing follows the lines then.
    bool m_loading = false;
    // What the running save may change, kept until its transaction ends.
    std::unique_ptr<DocumentSaveState> m_saveState;
    // The lines and payments before the cashier deleted some, kept until
    // the save that deletes them ends.
    std::unique_ptr<DocumentSaveState> m_beforeDeletes;
    QString m_deletesRefused;

    int m_itemsState = 0;
    int m_paymentsState = 0;
    int m_textState = 0;
    int m_installmentsState = 0;
    int m_customerState = 0;
    int m_contactState = 0;
    int m_deliveryState = 0;
    bool m_typeMissing = false;
    bool m_closedElsewhere = false;
    QString m_closedReason;
    // The status the row's write expects (dbSaveInTransactionWhile).
    QString m_saveWhileStatus;
    bool m_lockedOut = false;
    bool m_fiscalPending = false;
    // Rows (table, id) the next save deletes after the document's row.
    QList<QPair<QString, int>> m_deleteAfterRow;
};

QDebug operator<<(QDebug debug, const Document *document);

Q_DECLARE_METATYPE(Document *)
