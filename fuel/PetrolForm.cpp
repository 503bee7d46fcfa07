/*
 * Shows the pumps beside the list of waiting orders and takes payment for the chosen one. The
 * member document points into the order list: a table row or a display's documentSelected signal
 * chooses it, and watchOrders() clears it when the order leaves. The customer, contact and payment
 * actions all work on that pointer. A payment disables the screen, takes a snapshot, merges itself
 * into the order and starts the completion; completionEnded() then removes the order or puts it
 * back, and enables the screen again.
 */
#include "PetrolForm.h"

#include "AdminRight.h"
#include "Card.h"
#include "CompletionEnd.h"
#include "Document.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "FuelDisplayForm.h"
#include "FuelResources.h"
#include "KomKon.h"
#include "KomKonForm.h"
#include "Object.h"
#include "OrderDocumentModel.h"
#include "PaymentSnapshot.h"
#include "PaymentType.h"
#include "PaymentTypeModel.h"
#include "PosCore.h"
#include "ReadCardForm.h"
#include "Subject.h"
#include "SubjectSearchForm.h"
#include "T_Loger.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableView>
#include <QVBoxLayout>

PetrolForm::PetrolForm(QWidget *parent)
    : QWidget(parent)
{
    // The resources are registered before buildForm(), which already loads an icon from them.
    FuelResources::ensure();
    m_completion = new CompletionEnd(this);
    buildForm();
    startTimer(refreshMs, Qt::CoarseTimer);
    addDisplays();

    // Without a core the form still opens, but the table has no model and watchOrders() is not
    // called, so later methods that can run in that state test m_orders first.
    PosCore *core = PosCore::instance();
    m_orders = core ? core->orders() : nullptr;
    if (!m_orders) {
        qCritical() << objectName() << "Ekran goriva nema kasu: lista narudzbi je prazna";
    } else {
        tableView->setModel(m_orders);
        // The view gets its selection model from setModel(), so this connection can only be made
        // after it. The column settings below also need the model, because the header has no
        // sections without one.
        connect(tableView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &PetrolForm::currentRowChanged);
        tableView->hideColumn(1);
        tableView->hideColumn(4);
        tableView->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
        tableView->resizeColumnsToContents();
        watchOrders();
    }
    customer->setToolTip(QStringLiteral("Kupac/Komitent"));
    createActions();
}

PetrolForm::PetrolForm()
    : PetrolForm(nullptr)
{
}

PetrolForm::~PetrolForm() = default;

// Builds the widgets in code: the status strip and the pump displays on the left, the orders and
// three read-only fields on the right. The fields are changed through the actions that
// createActions() adds to them, not by typing.
void PetrolForm::buildForm()
{
    setWindowTitle(QStringLiteral("Form"));
    resize(1035, 771);
    setWindowIcon(QIcon(QStringLiteral(":/RES/petrol.png")));
    auto *columns = new QHBoxLayout(this);
    columns->setObjectName(QStringLiteral("horizontalLayout_3"));

    auto *left = new QVBoxLayout;
    left->setObjectName(QStringLiteral("verticalLayout_3"));
    widget = new KomKonForm(this);
    widget->setObjectName(QStringLiteral("widget"));
    left->addWidget(widget, 1);
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    left->addLayout(horizontalLayout, 100);
    columns->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    right->setObjectName(QStringLiteral("verticalLayout_2"));
    tableView = new QTableView(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->setContextMenuPolicy(Qt::ActionsContextMenu);
    right->addWidget(tableView, 10);
    groupBox = new QGroupBox(this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *fields = new QVBoxLayout(groupBox);
    fields->setObjectName(QStringLiteral("verticalLayout"));
    // The loop goes over the addresses of the member pointers, so it both creates the fields and
    // stores them in the members. Their order here is their order on the screen.
    for (QLineEdit **edit : {&customer, &contact, &payment}) {
        *edit = new QLineEdit(groupBox);
        (*edit)->setReadOnly(true);
        fields->addWidget(*edit);
    }
    customer->setObjectName(QStringLiteral("customer"));
    contact->setObjectName(QStringLiteral("contact"));
    payment->setObjectName(QStringLiteral("payment"));
    right->addWidget(groupBox, 1);
    columns->addLayout(right, 100);
    // Connects on_tableView_activated by the table's object name, so it must run after the
    // children are named.
    QMetaObject::connectSlotsByName(this);
}

// Runs once, from the constructor, so the controller must have loaded its loggers before this form
// is made. A logger added later gets no column. Without a controller no display is shown and the
// status strip has none to read.
void PetrolForm::addDisplays()
{
    const QList<QObject *> controllers = Object::objectsOfClass(QStringLiteral("KomKon"));
    if (controllers.isEmpty())
        return;
    widget->setController(qobject_cast<KomKon *>(controllers.first()));
    for (const T_Loger *logger : qAsConst(T_Loger::loggers)) {
        auto *column = new QVBoxLayout;
        horizontalLayout->addLayout(column);
        for (FuelDisplay *display : logger->displays) {
            auto *form = new FuelDisplayForm(this);
            connect(form, &FuelDisplayForm::documentSelected, this, &PetrolForm::selectDocument);
            form->setDisplay(display);
            displayForms.append(form);
            column->addWidget(form);
        }
        // The expanding spacer takes up the free height, so the displays stay at the top of their
        // column.
        column->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    }
}

// Empty arguments are skipped and leave the action's defaults. The form is the action's parent and
// frees it, so callers may pass the result straight to a widget.
QAction *PetrolForm::makeAction(const QString &icon, const QString &text, const QString &toolTip,
                               const QKeySequence &shortcut, void (PetrolForm::*slot)())
{
    auto *action = new QAction(this);
    if (!icon.isEmpty())
        action->setIcon(QIcon(icon));
    if (!text.isEmpty())
        action->setText(text);
    if (!toolTip.isEmpty())
        action->setToolTip(toolTip);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void PetrolForm::createActions()
{
    const QString chooser = QStringLiteral("Odaberi kupca");
    // The customer field opens the same search from both of its ends; this leading action has no
    // icon.
    customer->addAction(makeAction({}, {}, chooser, {}, &PetrolForm::searchCustomer),
                        QLineEdit::LeadingPosition);
    customer->addAction(makeAction(QStringLiteral(":/RES/Search.png"), {}, chooser, {},
                                  &PetrolForm::searchCustomer),
                        QLineEdit::TrailingPosition);
    customer->addAction(makeAction(QStringLiteral(":/RES/broom.png"), {}, QStringLiteral("Poništi izbor kupca"),
                                  {}, &PetrolForm::clearCustomer),
                        QLineEdit::TrailingPosition);
    contact->addAction(makeAction(QStringLiteral(":/RES/Cards.png"), {}, QStringLiteral("Pretraga kartica"),
                                 QKeySequence(Qt::Key_F3), &PetrolForm::rfidContact),
                       QLineEdit::TrailingPosition);
    contact->addAction(makeAction(QStringLiteral(":/RES/broom.png"), {},
                                 QStringLiteral("Obriši informacije o kupcu"), {}, &PetrolForm::clearContact),
                       QLineEdit::TrailingPosition);
    // The three payment actions differ in the slot they call: F8 pays with fiscal type 0, F7 with
    // 4 and F6 with 3.
    payment->addAction(makeAction(QStringLiteral(":/RES/Money.png"), QStringLiteral("[F8]\nGotovina"), {},
                                 QKeySequence(Qt::Key_F8), &PetrolForm::payCash),
                       QLineEdit::TrailingPosition);
    payment->addAction(makeAction(QStringLiteral(":/RES/Stamp.png"), QStringLiteral("[F7]\nVirman"), {},
                                 QKeySequence(Qt::Key_F7), &PetrolForm::payVirman),
                       QLineEdit::TrailingPosition);
    payment->addAction(makeAction(QStringLiteral(":/RES/Visa.png"), QStringLiteral("[F6]\nKartica"), {},
                                 QKeySequence(Qt::Key_F6), &PetrolForm::payDebit),
                       QLineEdit::TrailingPosition);
    deleteAction = makeAction(QStringLiteral(":/RES/broom.png"), QStringLiteral("Obriši zapis"), {},
                             QKeySequence(Qt::Key_Delete), &PetrolForm::deleteRows);
    // The table's context menu policy builds the menu from the table's own actions, so this one
    // line gives both the menu entry and the Delete key.
    tableView->addAction(deleteAction);
    // Deleting an order drops a sale of fuel that left the pump: only a
    // user with the administrator's right sees the action.
    AdminRight::guard(deleteAction);
}

// Keeps document from outliving its place in the list. The connection uses the signal sent before
// removal because at() can still return the leaving rows then; after the removal they could no
// longer be compared with document.
void PetrolForm::watchOrders()
{
    connect(m_orders, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                for (int row = first; row <= last; ++row) {
                    if (m_orders->at(row) == document) {
                        document = nullptr;
                        displayDocument();
                    }
                }
            });
    // A reset names no rows, so the list is searched for the pointer. An order that is still
    // listed stays selected for the actions, even if its row has changed.
    connect(m_orders, &QAbstractItemModel::modelReset, this, [this]() {
        if (document && !isListed(document)) {
            document = nullptr;
            displayDocument();
        }
    });
}

// Compares addresses only and never reads through doc, which may already be gone after a reset.
bool PetrolForm::isListed(const Document *doc) const
{
    for (int row = 0; row < m_orders->rowCount(); ++row) {
        if (m_orders->at(row) == doc)
            return true;
    }
    return false;
}

// The screen is refreshed by asking for the current state at a fixed interval, so a change of the
// masks or of a display shows at the next refresh, not at once.
void PetrolForm::timerEvent(QTimerEvent *)
{
    widget->updateUI();
    for (FuelDisplayForm *form : qAsConst(displayForms))
        form->updateUI();
}

// Row -1 means that there is no current row. All three branches set document before
// displayDocument() runs, so the fields follow the table's current row.
void PetrolForm::currentRowChanged(QModelIndex index, QModelIndex previous)
{
    if (index.row() < 0) {
        qDebug() << objectName() << " Row not selected ";
        document = nullptr;
    } else if (!m_orders || index.row() >= m_orders->rowCount()) {
        qDebug() << "invalid list index " << index.row();
        document = nullptr;
    } else {
        Document *doc = m_orders->at(index.row());
        qDebug() << objectName() << " Row " << previous.row() << " -> " << index.row() << doc->id()
                 << doc->anyDescription();
        document = doc;
    }
    displayDocument();
}

void PetrolForm::selectDocument(int id)
{
    qDebug() << objectName() << " Selecting document " << id;
    int row = -1;
    if (m_orders) {
        // The map gives the record for an id but not its row, so the row is found by comparing
        // pointers. An unknown id gives null, the loop does not run and row stays -1.
        const Record *found = m_orders->rowsById.value(id);
        for (int i = 0; found && i < m_orders->rowCount(); ++i) {
            if (m_orders->at(i) == found) {
                row = i;
                break;
            }
        }
    }
    qDebug() << objectName() << " found index " << row;
    // Selecting a row also makes it current, and it is currentRowChanged() that then sets
    // document; nothing is assigned here.
    if (row < 0)
        tableView->clearSelection();
    else
        tableView->selectRow(row);
}

// Called after changes of document or of its customer and contact, so the fields need no update of
// their own elsewhere. Without an order both are emptied.
void PetrolForm::displayDocument()
{
    if (!document) {
        customer->clear();
        contact->clear();
        return;
    }
    customer->setText(document->customerName());
    contact->setText(document->contactDescription());
    // A long description would otherwise be scrolled to its end; this shows its beginning.
    contact->setCursorPosition(0);
}

// An accepted dialog has three outcomes: no subject chosen removes the customer, a subject whose
// status contains a capital B is refused and the old customer stays, and any other subject becomes
// the customer. The dialog runs its own event loop, so document is tested again after it.
void PetrolForm::searchCustomer()
{
    if (!document)
        return;
    SubjectSearchForm dialog(nullptr);
    if (dialog.exec() == QDialog::Accepted && document) {
        const Subject *subject = dialog.currentSubject;
        if (!subject) {
            qDebug() << objectName() << "Poništen klijent";
            document->setCustomerId(0);
        } else if (subject->value(QStringLiteral("status")).toString().contains(QLatin1Char('B'))) {
            qCritical() << objectName()
                        << subject->name() + QStringLiteral(" nema odobrenu prodaju, klijent nije izmijenjen");
        } else {
            qDebug() << objectName() << "Odabran klijent " << subject->id() << subject->name();
            document->setCustomerId(subject->id());
        }
    }
    // The order may have left the list while the dialog was open.
    if (document)
        document->dbSave();
    displayDocument();
}

void PetrolForm::clearCustomer()
{
    if (!document)
        return;
    // Id 0 stands for no customer, the same value searchCustomer() sets when the dialog is
    // accepted without a subject.
    document->setCustomerId(0);
    document->dbSave();
    displayDocument();
}

void PetrolForm::clearContact()
{
    if (!document)
        return;
    document->setContact(nullptr);
    document->dbSave();
    qDebug() << objectName() << "Korisnik obrisao kontakt informacije";
    displayDocument();
}

// Unlike the other actions, this one reports a missing order, because the order has to be chosen
// before the card is read. The card is used while the dialog that holds it still exists.
void PetrolForm::rfidContact()
{
    if (!document) {
        qCritical() << objectName() << "Odaberite dokument prije očitavanja kartice";
        return;
    }
    ReadCardForm dialog(nullptr);
    if (dialog.exec() == QDialog::Accepted && document && dialog.card) {
        document->loadFromCard(dialog.card);
        document->dbSave();
    }
    displayDocument();
}

void PetrolForm::payCash()
{
    if (!document)
        return;
    qDebug() << objectName() << "Gotovina";
    pay(0);
}

void PetrolForm::payVirman()
{
    if (!document)
        return;
    qDebug() << objectName() << "Virman";
    pay(4);
}

void PetrolForm::payDebit()
{
    if (!document)
        return;
    qDebug() << objectName() << "Kartica";
    pay(3);
}

void PetrolForm::pay(int type)
{
    // Disabling the screen keeps a second payment from being started while this one runs.
    // processEvents() lets the change be painted, but it also handles other waiting events, which
    // may remove the order; that is why document is tested again below.
    setEnabled(false);
    QCoreApplication::processEvents();
    PaymentType *paymentType = PaymentTypeModel::instance()->findByFiscalType(type);
    if (paymentType && document) {
        auto *newPayment = new DocumentPayment;
        qDebug() << objectName() << document->id() << newPayment->name();
        const double total = document->total();
        // Price and received are both the full total, so there is no change to give back: an order
        // of 50.00 is paid with 50.00 received.
        newPayment->setPrice(total);
        newPayment->setReceived(total);
        newPayment->setPaymentType(paymentType);
        // Some payment types need a known customer. On this path and the invalid one nothing has
        // been merged yet, so the payment is simply deleted and the order is untouched.
        if (paymentType->client() && !document->customer()) {
            qCritical() << objectName() << "Niste odabrali kupca";
            delete newPayment;
        } else if (newPayment->isValid()) {
            // The snapshot must be taken before the merge, or it would hold the new payment too
            // and restore() could not take it back. Its presence also tells completionEnded() that
            // a payment is in progress.
            m_paymentsBefore.reset(new PaymentSnapshot(document->documentPaymentModel()));
            document->documentPaymentModel()->merge(newPayment);
            // The screen is enabled again by the completion's end.
            completeDocument();
            return;
        } else {
            qCritical() << objectName() << "Niste popunili sva polja";
            delete newPayment;
        }
    }
    // Reached only when no completion was started: the payment type was not found, the order is
    // gone or the payment was refused.
    setEnabled(true);
}

void PetrolForm::completeDocument()
{
    Document *doc = document;
    if (!doc) {
        // Even without an order the end goes through completionEnded(), because that is where the
        // snapshot is dropped and the screen enabled.
        completionEnded(nullptr, false);
        return;
    }
    // The waiting order, type 11, becomes type 1 and "open", and is saved that way before the core
    // gets it. completionEnded() reverses both values if the completion fails.
    doc->setTypeId(1);
    doc->setStatus(QStringLiteral("open"));
    doc->dbSave();
    PosCore *core = PosCore::instance();
    if (!core) {
        completionEnded(doc, false);
        return;
    }
    // The completion's end reaches the screen from the fiscalizer's answer,
    // which another window's event loop may handle before completeDocument
    // returns here.
    m_completion->complete(core, doc, [this](Document *closed, bool ok) { completionEnded(closed, ok); });
}

// Works on the order it is given, not on document, since the selection may have changed before the
// answer came. It is called directly when the completion cannot start, and from the callback
// otherwise.
void PetrolForm::completionEnded(Document *doc, bool ok)
{
    if (doc && ok) {
        // The removal makes the list signal its rows, and watchOrders() then clears document if
        // this was the chosen order. doc is not used after this line.
        m_orders->removeRow(doc->id());
    } else if (doc) {
        qWarning() << objectName() << "Dokument nije završen";
        // The order goes back to the list as it was, without the payment
        // that was merged for this attempt.
        if (m_paymentsBefore)
            m_paymentsBefore->restore();
        // Type 11 with status "ok" is how a waiting order is stored. An order that already has a
        // number, say 17, keeps it; only 0 or less gets a new one.
        doc->setTypeId(11);
        doc->setStatus(QStringLiteral("ok"));
        if (doc->number() <= 0)
            doc->generateNumber();
        doc->dbSave();
    }
    // A payment's completion: the screen takes input again.
    if (m_paymentsBefore) {
        // Dropped after restore() has used it, so that a later completion cannot put back the
        // payments of this one.
        m_paymentsBefore.reset();
        setEnabled(true);
    }
}

void PetrolForm::deleteRows()
{
    // Column 0 holds the order's id, which is read from this index below. A table without a model
    // has no selection model and gives an empty list.
    const QModelIndexList rows = tableView->selectionModel() ? tableView->selectionModel()->selectedRows(0)
                                                             : QModelIndexList();
    qDebug() << "Delete rows " << rows;
    if (rows.size() != 1 || !m_orders) {
        qCritical() << "Za brisanje potrebno odabrati jedan zapis";
        return;
    }
    // The right is checked here as well as on the action, before the question is asked.
    if (!AdminRight::check(objectName(), QStringLiteral("Brisanje dokumenta")))
        return;
    // The id is read before the question opens, because the index may no longer fit the list
    // afterwards. The row number serves only the log.
    const int id = rows.first().data().toInt();
    const int row = rows.first().row();

    QMessageBox question(QMessageBox::Question, QStringLiteral("Brisanje dokumenta"),
                         QStringLiteral("Da li želite da obrišete dokument %1?").arg(id),
                         QMessageBox::Yes | QMessageBox::Cancel);
    question.button(QMessageBox::Yes)->setText(QStringLiteral("Obriši"));
    question.button(QMessageBox::Cancel)->setText(QStringLiteral("Odustani"));
    if (question.exec() != QMessageBox::Yes)
        return;
    qWarning() << objectName() << "Pokrenuto brisanje dokumenta " << id;
    // New dispensings may have reset the list while the question was open:
    // the order is the one the question named.
    Document *doc = static_cast<Document *>(m_orders->rowsById.value(id));
    if (!doc) {
        qDebug() << "invalid list index " << row;
        return;
    }
    // The order is marked rather than erased: its record is saved with the status "deleted" and
    // then taken off the list. The save comes before the detach and the removal, and doc is not
    // used after them.
    doc->setStatus(QStringLiteral("deleted"));
    if (!doc->dbSave())
        qCritical() << objectName() << "Brisanje dokumenta nije sacuvano" << id << doc->lastError();
    doc->dbDetach();
    m_orders->removeRow(id);
}

// Activating a row only writes to the log; choosing an order is done by currentRowChanged().
void PetrolForm::on_tableView_activated(QModelIndex index)
{
    qCritical() << "activated row " << index.row();
}
