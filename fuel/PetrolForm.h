#pragma once

#include <QList>
#include <QModelIndex>
#include <QWidget>

#include <memory>

class CompletionEnd;
class Document;
class FuelDisplayForm;
class KomKonForm;
class OrderDocumentModel;
class PaymentSnapshot;
class QAction;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QTableView;

// The cashier's screen at a fuel station. Every finished dispensing is a
// closed order in the point-of-sale core's order list; the screen lists
// them beside the controller strip and one display per dispenser, lets the
// cashier give the selected order a customer or a card's contact data, and
// turns it into an invoice paid in full by cash, transfer or card, which
// the core completes. Deleting an order takes the administrator's right.
//
// It needs the core at construction; the controller (KomKon) is optional
// and is found among the components made before the screen.
class PetrolForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit PetrolForm(QWidget *parent);
    Q_INVOKABLE PetrolForm();
    ~PetrolForm() override;

    static constexpr int refreshMs = 50;

    QList<FuelDisplayForm *> displayForms;
    // The order of the table's current row, as last reported; not owned.
    Document *document = nullptr;

    // --- the form's widgets
    KomKonForm *widget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QTableView *tableView = nullptr;
    QGroupBox *groupBox = nullptr;
    QLineEdit *customer = nullptr;
    QLineEdit *contact = nullptr;
    QLineEdit *payment = nullptr;
    QAction *deleteAction = nullptr;

public slots:
    void currentRowChanged(QModelIndex index, QModelIndex previous);
    void displayDocument();
    void searchCustomer();
    void clearCustomer();
    void rfidContact();
    void clearContact();
    void payCash();
    void payVirman();
    void payDebit();
    void completeDocument();
    void pay(int type);
    void deleteRows();
    void selectDocument(int id);

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void on_tableView_activated(QModelIndex index);

private:
    void buildForm();
    void addDisplays();
    void createActions();
    QAction *makeAction(const QString &icon, const QString &text, const QString &toolTip,
                        const QKeySequence &shortcut, void (PetrolForm::*slot)());
    // Forgets the current order when its row leaves the list unreported.
    void watchOrders();
    bool isListed(const Document *doc) const;

    // The completion's end: the order leaves the list (ok), or goes back to
    // it as it was; a payment's screen takes input again.
    void completionEnded(Document *doc, bool ok);

    OrderDocumentModel *m_orders = nullptr;
    // The payments before the pay() whose completion runs, to take its
    // payment back when the completion is refused.
    std::unique_ptr<PaymentSnapshot> m_paymentsBefore;
    // The order's completion: its end refreshes the screen as soon as the
    // core tells it, whatever box or window holds up the press's own return
    // meanwhile.
    CompletionEnd *m_completion = nullptr;
};
