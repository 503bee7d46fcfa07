/*
 * Filters the stored documents into a paged table and runs actions on the selected rows: closing,
 * deleting, fiscalizing, printing, exporting, and making new documents out of old ones. An action
 * takes the ids from column 0 and loads its own copies, or borrows the object the sales screen
 * already holds; release() tells the two apart. New documents are normally saved first, then
 * linked to their source by addRelation(), and then given to the sales screen by handOver().
 * Changes to an existing document go through saved(), and dataChanged() is emitted after them.
 */
#include "DocumentSearchForm.h"

#include "ActionLineEdit.h"
#include "AdminRight.h"
#include "DecimalNumberDelegate.h"
#include "Document.h"
#include "DocumentGraph.h"
#include "DocumentGraphModel.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentListing.h"
#include "DocumentOption.h"
#include "DocumentOptionModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "DocumentPrinter.h"
#include "DocumentType.h"
#include "DocumentTypeModel.h"
#include "Fiscal.h"
#include "Job.h"
#include "LogOnly.h"
#include "ModelRows.h"
#include "ModelSelectDialog.h"
#include "NumpadLineEdit.h"
#include "OpenDocumentModel.h"
#include "PagedQueryModel.h"
#include "PaymentType.h"
#include "PeriodCondition.h"
#include "PaymentTypeModel.h"
#include "PosLink.h"
#include "Report.h"
#include "ReportModel.h"
#include "SqlQuery.h"
#include "StoredTime.h"
#include "StoredTimeModel.h"
#include "Subject.h"
#include "SubjectPicker.h"
#include "TableView.h"
#include "TimeSource.h"
#include "ToolButtons.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDebug>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalMapper>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <vector>

namespace {
// The key shown in square brackets is only label text; the shortcut argument is what binds it. It
// is set after make() has given the button its text, because setting a button's text in Qt also
// resets its shortcut.
QToolButton *toolButton(QWidget *parent, const char *name, const QString &text, const char *icon,
                        const QString &shortcut, Qt::ToolButtonStyle style, int iconSize = 48)
{
    QToolButton *button = ToolButtons::make(parent, name, text, icon, iconSize, style);
    if (!shortcut.isEmpty())
        button->setShortcut(QKeySequence(shortcut));
    return button;
}

// A row added to a document's model and never stored leaves it again.
template <typename T>
void dropUnsaved(SyncTableTemplate<T> *model, Record *row)
{
    // An id of 0 marks a row the database has not stored. A row that did get an id before a save
    // failed is left in the model, so memory keeps matching the table.
    if (model && row && row->id() == 0)
        removeModelRow(model, model->rows.indexOf(row));
}

// Reads the keyboard state as of the events processed so far. Ask before opening a dialog, since
// the user may let go of the key while it is open.
bool withCtrl()
{
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
}

QString notOk()
{
    return DocumentSearchForm::tr("Dokument nema potreban status \"ok\"");
}
} // namespace

// Builds the widgets first, then the menus, then the model, because each step uses members set by
// the one before. The type list and the table model can only be filled once buildWidgets() has
// created their views.
DocumentSearchForm::DocumentSearchForm(QWidget *parent)
    : QWidget(parent)
    , m_query(sqlQuery())
{
    buildWidgets();
    setupDocumentActions();
    setAttribute(Qt::WA_DeleteOnClose);

    if (m_query.exec(QStringLiteral("SELECT DISTINCT type FROM document"))) {
        // "%" goes in first, so it becomes the current entry; runFilter() compares the type with
        // LIKE, and this entry matches every type text.
        m_type->addItem(QStringLiteral("%"));
        while (m_query.next())
            m_type->addItem(m_query.value(0).toString());
    } else {
        qCritical() << "greška pretrage vrsta dokumenata " << m_query.lastError().text();
    }
    // Drops the finished result set. The query object is kept, as runFilter() asks it for its
    // driver when it binds dates.
    m_query.clear();

    // The documents are read in pages and sorted by the query (runFilter).
    auto *model = new StoredTimeModel<PagedQueryModel>(this);
    // Newest documents come first until the user picks another column. "Datum" is the alias given
    // in runFilter()'s select, so renaming it there means renaming it here too.
    model->setDefaultOrder(QStringLiteral("Datum"), Qt::DescendingOrder);
    model->setDateTimeColumns({QStringLiteral("Datum")});
    m_model = model;
    m_table->setModel(m_model);
    // Column 9 is Ukupno, counting from ID as 0 in runFilter()'s select list.
    m_table->setItemDelegateForColumn(9, new DecimalNumberDelegate(this));

    // As a window of its own the form starts on today's documents. Setting the date runs a chain:
    // the start moves the end one day on, and the changed end date runs the filter. That is why
    // m_model has to exist before this line. With a parent no date is set here, and the list waits
    // for a filter call.
    if (!parent)
        m_dtStart->setDate(TimeSource::now().date());

    // The core is known here only as a QObject, hence the string-based connections. The form is
    // disabled while the core is busy, and a completed receipt is passed on as dataChanged().
    // Without a running core the form works, but on_printReceipt_clicked() refuses to fiscalize.
    if (QObject *core = PosLink::core()) {
        connect(core, SIGNAL(busyChanged(bool)), this, SLOT(setDisabled(bool)));
        connect(core, SIGNAL(fiscalReceiptCompleted()), this, SIGNAL(dataChanged()));
    }

    m_customer->setToolTip(tr("Kupac/Komitent"));
    QAction *pick = m_customer->addAction(QIcon(QStringLiteral(":/RES/Admin.png")), QLineEdit::LeadingPosition);
    pick->setToolTip(tr("Odaberi kupca"));
    connect(pick, &QAction::triggered, this, &DocumentSearchForm::on_findCustomer_clicked);
    QAction *search = m_customer->addAction(QIcon(QStringLiteral(":/RES/Search.png")), QLineEdit::TrailingPosition);
    search->setToolTip(tr("Odaberi kupca"));
    connect(search, &QAction::triggered, this, &DocumentSearchForm::on_findCustomer_clicked);
    QAction *clear = m_customer->addAction(QIcon(QStringLiteral(":/RES/broom.png")), QLineEdit::TrailingPosition);
    clear->setToolTip(tr("Poništi izbor kupca"));
    connect(clear, &QAction::triggered, this, &DocumentSearchForm::clearCustomer);
}

DocumentSearchForm::~DocumentSearchForm() = default;

// Creates the filter grid, the customer row, the table and the buttons. Object names are part of
// the wiring here, because the slots named on_<object>_<signal> are found by them; renaming a
// widget without its slot cuts the connection.
void DocumentSearchForm::buildWidgets()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DocumentSearchForm"));
    setWindowTitle(tr("Pretraga dokumenata"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_filterGrid = new QGridLayout;
    m_filterGrid->setObjectName(QStringLiteral("gridLayout"));
    layout->addLayout(m_filterGrid);

    m_filterGrid->addWidget(toolButton(this, "cancel", tr("[Esc]\nodustani "), ":/RES/Cancel.png", QStringLiteral("Esc"),
                                       Qt::ToolButtonTextUnderIcon),
                            0, 0, 2, 1);
    // This location field is read-only and runFilter() does not read it.
    auto *label4 = new QLabel(tr("Lokacija"), this);
    label4->setObjectName(QStringLiteral("label_4"));
    m_filterGrid->addWidget(label4, 0, 1);
    auto *code = new QLineEdit(this);
    code->setObjectName(QStringLiteral("code"));
    code->setReadOnly(true);
    m_filterGrid->addWidget(code, 0, 2);
    auto *label2 = new QLabel(tr("Dokument"), this);
    label2->setObjectName(QStringLiteral("label_2"));
    m_filterGrid->addWidget(label2, 1, 1);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("type"));
    label2->setBuddy(m_type);
    m_filterGrid->addWidget(m_type, 1, 2);
    auto *label = new QLabel(tr("Klijent"), this);
    label->setObjectName(QStringLiteral("label"));
    m_filterGrid->addWidget(label, 0, 3);
    m_filterGrid->addWidget(toolButton(this, "findCustomer", tr("[Ctrl+F]\nKlijent"), ":/RES/Search.png", QString(),
                                       Qt::ToolButtonTextUnderIcon),
                            1, 3);
    auto *all = new QRadioButton(tr("Svi"), this);
    all->setObjectName(QStringLiteral("radioButton"));
    all->setChecked(true);
    auto *fiscal = new QRadioButton(tr("Fiskalni"), this);
    fiscal->setObjectName(QStringLiteral("radioButton_2"));
    auto *nonFiscal = new QRadioButton(tr("Nefiskalni"), this);
    nonFiscal->setObjectName(QStringLiteral("radioButton_3"));
    m_filterGrid->addWidget(all, 0, 4);
    m_filterGrid->addWidget(fiscal, 1, 4);
    m_filterGrid->addWidget(nonFiscal, 2, 4);
    auto *label7 = new QLabel(tr("datum [od-do)"), this);
    label7->setObjectName(QStringLiteral("label_7"));
    m_filterGrid->addWidget(label7, 0, 5);
    // The period is half open, as its label says. For one whole day the start is that day at 00:00
    // and the end the next day at 00:00, which is what on_dtStart_dateTimeChanged() sets up.
    m_dtStart = new QDateTimeEdit(this);
    m_dtStart->setObjectName(QStringLiteral("dtStart"));
    m_dtStart->setCalendarPopup(true);
    m_dtEnd = new QDateTimeEdit(this);
    m_dtEnd->setObjectName(QStringLiteral("dtEnd"));
    m_dtEnd->setCalendarPopup(true);
    m_filterGrid->addWidget(m_dtStart, 1, 5);
    m_filterGrid->addWidget(m_dtEnd, 2, 5);
    auto *label3 = new QLabel(tr("iznos [od-do]"), this);
    label3->setObjectName(QStringLiteral("label_3"));
    m_filterGrid->addWidget(label3, 0, 6);
    m_priceMin = new NumpadLineEdit(this);
    m_priceMin->setObjectName(QStringLiteral("priceMin"));
    m_priceMax = new NumpadLineEdit(this);
    m_priceMax->setObjectName(QStringLiteral("priceMax"));
    m_filterGrid->addWidget(m_priceMin, 1, 6);
    m_filterGrid->addWidget(m_priceMax, 2, 6);
    auto *filter = toolButton(this, "filter", tr("[F3]\nfiltriraj"), ":/RES/Funnel.png", QStringLiteral("F3"),
                              Qt::ToolButtonTextUnderIcon);
    filter->setMinimumHeight(40);
    m_filterGrid->addWidget(filter, 0, 7, 2, 1);

    // The customer row lies outside m_filterGrid, so hideFilter() leaves the customer field and
    // the menu button visible.
    auto *customerRow = new QHBoxLayout;
    customerRow->setObjectName(QStringLiteral("horizontalLayout_4"));
    m_customer = new ActionLineEdit(this);
    m_customer->setObjectName(QStringLiteral("customer"));
    m_customer->setReadOnly(true);
    customerRow->addWidget(m_customer);
    m_context = toolButton(this, "context", QStringLiteral("..."), ":/RES/checklist.png", QString(),
                           Qt::ToolButtonIconOnly, 32);
    m_context->setPopupMode(QToolButton::InstantPopup);
    customerRow->addWidget(m_context);
    layout->addLayout(customerRow);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    // Several rows can be selected for the summary, the export and the previews. Selecting by
    // whole rows matters as well: selectedIds() uses selectedRows(), which reports a row only when
    // all of its cells are selected.
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSortingEnabled(true);
    // With this policy the context menu is made from the table's own actions, which
    // setupDocumentActions() adds.
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(m_table);

    auto *empty = new QHBoxLayout;
    empty->setObjectName(QStringLiteral("horizontalLayout"));
    layout->addLayout(empty);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto *inner = new QHBoxLayout;
    inner->setObjectName(QStringLiteral("horizontalLayout_3"));
    inner->setSpacing(0);
    inner->addWidget(toolButton(this, "preview", tr("[F11]\nŠtampa (PDF)"), ":/RES/Invoice.png", QStringLiteral("F11"),
                                Qt::ToolButtonTextBesideIcon));
    m_print = toolButton(this, "print", QString(), ":/RES/checklist.png", QStringLiteral("Ctrl+P"),
                         Qt::ToolButtonIconOnly);
    m_print->setPopupMode(QToolButton::InstantPopup);
    m_print->setContextMenuPolicy(Qt::ActionsContextMenu);
    inner->addWidget(m_print);
    buttons->addLayout(inner);
    buttons->addStretch();
    auto *receipt = toolButton(this, "printReceipt", tr("[Ctrl+R]\nFiskalizacija"), ":/RES/kiosk_printer.png",
                               QStringLiteral("Ctrl+R"), Qt::ToolButtonTextBesideIcon);
    receipt->setMinimumHeight(40);
    buttons->addWidget(receipt);
    buttons->addWidget(toolButton(this, "printTicket", tr("[Ctrl+T]\nŠtampa"), ":/RES/receipt.png",
                                  QStringLiteral("Ctrl+T"), Qt::ToolButtonTextBesideIcon));
    layout->addLayout(buttons);
    // Has to come last: connectSlotsByName() looks only at children that exist and are named by
    // now.
    QMetaObject::connectSlotsByName(this);
}

// Fills the table's context menu and the print menu. Which actions are offered depends on the
// country of the default locale and on the stored document types, both read once at construction;
// a later change shows up only in a new form.
void DocumentSearchForm::setupDocumentActions()
{
    const QLocale::Country country = QLocale().country();
    const bool montenegro = country == QLocale::Montenegro;
    const bool serbia = country == QLocale::Serbia;
    // Adds the action to the table alone. The order of the add() calls is the order of the menu.
    const auto add = [this](const QString &text, const char *icon, void (DocumentSearchForm::*slot)()) {
        auto *action = new QAction(QIcon(QLatin1String(icon)), text, this);
        m_table->addAction(action);
        connect(action, &QAction::triggered, this, slot);
    };
    add(tr("Dokument JSON"), ":/RES/gear.png", &DocumentSearchForm::documentToJson);
    DocumentType *copyType = nullptr;
    // Type 17 is the type documentCopy() gives to its copies, so copying is offered only when that
    // type exists and is active.
    if (Record *row = DocumentTypeModel::instance()->rowsById.value(17))
        copyType = static_cast<DocumentType *>(row);
    if (copyType && copyType->active() != 0)
        add(tr("Kopija računa"), ":/RES/Copy.png", &DocumentSearchForm::documentCopy);
    if (montenegro) {
        add(tr("Zaključi dokument"), ":/RES/Apply.png", &DocumentSearchForm::complete);
        add(tr("Obriši dokument"), ":/RES/Erase.png", &DocumentSearchForm::deleteDocument);
        add(tr("Sumarni račun"), ":/RES/Sum.png", &DocumentSearchForm::summary);
        add(tr("Korektivna fiskalizacija"), ":/RES/Edit.png", &DocumentSearchForm::errorCorrective);
    }
    if (serbia)
        add(tr("Realizacija avansa"), ":/RES/Sum.png", &DocumentSearchForm::advanceReference);
    add(tr("Refundacija/Korekcija računa"), ":/RES/revert.png", &DocumentSearchForm::reclamation);
    add(tr("Sačuvaj kao Excell (.xlsx)"), ":/RES/excel.png", &DocumentSearchForm::exportDocuments);
    // Shares the same QAction objects with the menu button. The list is copied at this point, so
    // an action added to the table later would be absent from the button's menu.
    m_context->addActions(m_table->actions());
    m_context->setContextMenuPolicy(Qt::ActionsContextMenu);

    // The mapper turns each report action into its report's id, which reaches previewReport(int).
    // Ids from this menu name the report outright, while 0 from the preview button means the one
    // belonging to the document's type.
    auto *mapper = new QSignalMapper(this);
    ReportModel *reports = ReportModel::instance();
    for (Record *row : reports->rows) {
        auto *action = new QAction(row->name(), this);
        m_print->addAction(action);
        connect(action, &QAction::triggered, mapper, qOverload<>(&QSignalMapper::map));
        mapper->setMapping(action, row->id());
    }
    connect(mapper, &QSignalMapper::mappedInt, this, qOverload<int>(&DocumentSearchForm::previewReport));
    m_print->setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Items of the grid that are not widgets have no widget() and are skipped. Qt does not fire
// shortcuts of hidden widgets, so Esc and F3 stop working along with their buttons.
void DocumentSearchForm::hideFilter()
{
    for (int i = 0; i < m_filterGrid->count(); ++i)
        if (QWidget *widget = m_filterGrid->itemAt(i)->widget())
            widget->hide();
}

void DocumentSearchForm::filterDate(QDateTime dtStart, QDateTime dtEnd)
{
    // The start must be set before the end: its change handler overwrites the end with start plus
    // one day, and in the opposite order the caller's end would be lost.
    m_dtStart->setDateTime(dtStart);
    m_dtEnd->setDateTime(dtEnd);
    // Runs the filter explicitly, because the edits emit nothing when the new values equal the old
    // ones. When the dates do change, the query may run more than once.
    runFilter(dtStart, dtEnd);
}

void DocumentSearchForm::filterReload()
{
    filterDate(m_dtStart->dateTime(), m_dtEnd->dateTime());
}

void DocumentSearchForm::on_filter_clicked()
{
    runFilter(m_dtStart->dateTime(), m_dtEnd->dateTime());
}

// Builds the select from the filters in use and gives it to the paged model together with its
// values. A condition and its binding are added side by side, so the statement never has a
// placeholder without a value. The joins to subject and document_type are left joins, which keeps
// documents without a customer or a type in the list.
void DocumentSearchForm::runFilter(const QDateTime &start, const QDateTime &end)
{
    const QSqlDriver *driver = m_query.driver();
    const QVariant dtStart = StoredTime::bound(driver, start);
    const QVariant dtEnd = StoredTime::bound(driver, end);
    // Empty or unreadable text converts to 0, and 0 means no limit below. A minimum or maximum of
    // exactly zero can therefore not be asked for.
    const double priceMin = m_priceMin->text().toDouble();
    const double priceMax = m_priceMax->text().toDouble();
    // Each listed document's total is the sum of its own lines, read for the
    // documents of a page only. Only the limits given are in the statement.
    const QString total = QStringLiteral("(SELECT SUM(i.total) FROM document_item i WHERE i.document_id = d.id)");
    QString source = QStringLiteral(
        "SELECT d.id ID, dt.name Dokument, d.issue_date Datum, d.remote_id ServerID, c.name as Klijent, "
        "d.description Opis, d.status Status, d.fiscal_id FiskalID, d.code Sifra, %1 Ukupno FROM document d LEFT "
        "JOIN subject c on c.id = d.customer_id LEFT JOIN document_type dt on dt.id = d.type_id WHERE d.type LIKE "
        ":pType").arg(total);
    PagedRows::Bindings values{{QStringLiteral(":pType"), m_type->currentText()}};
    // An id of 0 stands for no chosen customer and leaves the condition out.
    if (m_selectedCustomerId) {
        source += QStringLiteral(" AND d.customer_id = :pCustomer");
        values.append({QStringLiteral(":pCustomer"), m_selectedCustomerId});
    }
    source += PeriodCondition::of(dtStart, dtEnd, &values, QStringLiteral(":dtStart"), QStringLiteral(":dtEnd"));
    if (priceMin != 0) {
        // The subquery is written out again because a WHERE clause cannot portably use the alias
        // Ukupno from the select list. Both limits are inclusive: with 10 and 20, totals of 10.00
        // and 20.00 are both listed.
        source += QStringLiteral(" AND %1 >= :priceMin").arg(total);
        values.append({QStringLiteral(":priceMin"), priceMin});
    }
    if (priceMax != 0) {
        source += QStringLiteral(" AND %1 <= :priceMax").arg(total);
        values.append({QStringLiteral(":priceMax"), priceMax});
    }
    m_model->setSource(source, {QStringLiteral("ID")});
    // A failed select is only logged; the user gets no message.
    if (!m_model->select(values))
        qCritical() << objectName() << m_model->lastError().text();
    m_table->resizeColumnsToContents();
    // Column 4 is Klijent. A column inserted before it in the select would shift this index, the
    // delegate's column 9 in the constructor, and possibly column 0, where selectedIds() expects
    // the id.
    m_table->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
}

// Moves the end along with the start: 5 March 00:00 gives 6 March 00:00. If that changes the end's
// date, on_dtEnd_dateChanged() runs the filter, so no call is needed here.
void DocumentSearchForm::on_dtStart_dateTimeChanged(QDateTime dateTime)
{
    m_dtEnd->setDateTime(dateTime.addDays(1));
}

// Reacts to the date part only. After a change of the time alone the list stays as it is until the
// filter button is pressed.
void DocumentSearchForm::on_dtEnd_dateChanged(QDate)
{
    on_filter_clicked();
}

void DocumentSearchForm::on_findCustomer_clicked()
{
    const SubjectPicker::Choice choice = SubjectPicker::choose();
    // A cancelled picker changes nothing, whereas accepting without a subject clears the customer
    // filter. The two cases must be kept apart.
    if (!choice.accepted)
        return;
    m_selectedCustomer = choice.subject;
    m_selectedCustomerId = choice.subject ? choice.subject->id() : 0;
    m_customer->setText(choice.subject ? choice.subject->name() : QString());
    filterReload();
}

void DocumentSearchForm::clearCustomer()
{
    m_selectedCustomer = nullptr;
    m_selectedCustomerId = 0;
    m_customer->clear();
    filterReload();
}

void DocumentSearchForm::on_tableView_activated(QModelIndex index)
{
    if (index.isValid())
        qDebug() << objectName() << "DSF Activated " << index.row();
    else
        qDebug() << objectName() << "DSF DeActivated ";
}

void DocumentSearchForm::on_cancel_clicked()
{
    close();
}

void DocumentSearchForm::on_print_clicked()
{
}

QList<int> DocumentSearchForm::selectedIds() const
{
    QList<int> ids;
    // A table view has no selection model until a model is set.
    if (!m_table->selectionModel())
        return ids;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows(0))
        ids << index.data().toInt();
    return ids;
}

// Returns the single selected document, or null when none or several are selected. A document the
// sales screen has open is returned as that very object, so changes reach the screen and no second
// copy competes with it. Otherwise a fresh copy is loaded. Either way the caller ends with
// release(), unless it passes the object on.
Document *DocumentSearchForm::currentDocument()
{
    const QList<int> ids = selectedIds();
    if (ids.size() != 1) {
        qWarning() << "Potrebno je prvo odabrati 1 dokument, odabrano " << ids.size();
        return nullptr;
    }
    if (OpenDocumentModel *open = PosLink::openDocuments())
        if (auto *held = dynamic_cast<Document *>(open->rowsById.value(ids.first())))
            return held;
    auto *document = new Document;
    document->dbLoad(ids.first());
    return document;
}

// Deletes a document from currentDocument() only if the sales screen does not hold it, in its list
// or as its current document. The check is made at the time of the call, so a document added to
// the open list after loading, as complete() does, is spared too. Null is accepted.
void DocumentSearchForm::release(Document *document)
{
    if (!document)
        return;
    OpenDocumentModel *open = PosLink::openDocuments();
    if (open && (open->rowsById.value(document->id()) == document || open->current() == document))
        return;
    delete document;
}

// Only the Yes button returns true; closing the box in another way counts as a refusal.
bool DocumentSearchForm::confirm(const QString &question, const QString &yesText)
{
    QMessageBox box(QMessageBox::Question, tr("Izmjena dokumenta"), question, QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("documentChangeBox"));
    box.button(QMessageBox::Yes)->setText(yesText);
    box.button(QMessageBox::No)->setText(tr("Odustani"));
    return box.exec() == QMessageBox::Yes;
}

// Gives a document away to the sales screen, which makes it the current one. Without a sales
// screen the object is deleted here, so callers must finish their saves and relations first and
// not touch the pointer afterwards.
void DocumentSearchForm::handOver(Document *document)
{
    OpenDocumentModel *open = PosLink::openDocuments();
    if (!open) {
        // The new document is stored; without a sales screen it is opened
        // from the open documents the next time one runs.
        qCritical() << objectName() << "Prodaja nije pokrenuta, dokument ostaje otvoren" << document;
        delete document;
        return;
    }
    open->setCurrent(document);
}

// Records one error and finishes the job, so the caller has only to return.
void DocumentSearchForm::failJob(Job *job, const QString &text)
{
    job->setLastError(text);
    job->setErrorCount(1);
    job->finish();
}

// Links a new document to the one it was made from: the new one is the parent, the earlier one the
// child, and the layer names the kind of link. The parent must have been saved before, because its
// id is copied into the relation now. The row is added to the parent's graph model and not stored
// here.
void DocumentSearchForm::addRelation(Document *parent, const QString &layer, const Document *source)
{
    auto *relation = new DocumentGraph;
    relation->setParentId(parent->id());
    relation->setChildId(source->id());
    relation->setLayer(layer);
    // The amount in cents, as the receipt showed it.
    relation->setWeight(qRound64(source->total() * 100) / 100.0);
    // Seconds since 1970 in 64 bits: a 32-bit stamp ends in 2038.
    const qint64 seconds = source->issueDate().toSecsSinceEpoch();
    // An invalid date yields 0 seconds, and then the version is left unset instead of pointing to
    // 1970.
    if (seconds != 0)
        relation->setValue(QStringLiteral("version"), seconds);
    const QString signature = source->fiscal() ? source->fiscal()->signature() : QString();
    if (!signature.isEmpty())
        relation->setName(signature);
    parent->documentGraphModel()->addRow(relation);
}

// Fetches the selected document for actions that need status "ok". On null the job has been failed
// and finished and the document released, so callers return without any cleanup. On success the
// caller owes a release().
Document *DocumentSearchForm::closedDocument(Job *job)
{
    Document *source = currentDocument();
    if (!source) {
        failJob(job, tr("Potrebno je odabrati 1 dokument"));
        return nullptr;
    }
    if (source->status() != QLatin1String("ok")) {
        failJob(job, notOk());
        release(source);
        return nullptr;
    }
    return source;
}

// Makes a refund or correction of a closed document: choose the option, duplicate, reverse, save,
// link, hand over. The source itself is not changed.
void DocumentSearchForm::reclamation()
{
    Job *job = Job::create(tr("Reklamacioni/Korektivni račun"));
    Document *source = closedDocument(job);
    if (!source)
        return;
    DocumentOptionModel *options = DocumentOptionModel::instance();
    DocumentOption *option = nullptr;
    // With exactly one option there is nothing to choose and the dialog is skipped.
    if (options->rowCount() == 1) {
        option = options->at(0);
    } else {
        ModelSelectDialog dialog(nullptr);
        dialog.setModel(options, 1);
        if (dialog.exec() == QDialog::Accepted) {
            const QModelIndex index = dialog.property("index").toModelIndex();
            option = options->at(index.isValid() ? index.row() : -1);
        }
    }
    // Backing out of the dialog is no error: the job finishes without an error count, unlike the
    // failures in closedDocument().
    if (!option) {
        qWarning() << "Korisnik nije odabrao opciju korekcije/refundacije računa";
        release(source);
        job->finish();
        return;
    }
    Document *refund = source->duplicate();
    qDebug().noquote() << refund->toJsonBytes(QJsonDocument::Compact);
    refund->reverse();
    refund->setDocumentOptionId(option->id());
    // Saved before addRelation(), which needs the refund's id.
    refund->dbSave();
    qDebug().noquote() << refund->toJsonBytes(QJsonDocument::Compact);
    addRelation(refund, QStringLiteral("corrective"), source);
    handOver(refund);
    close();
    qInfo() << "Napravljena refundacija/korekcija dokumenta: " << source->id();
    // The source is released last because both the relation and the log line above read from it.
    // close() does not delete the form on the spot, so the rest of the method can still run.
    release(source);
    job->finish();
}

// Makes a corrective document of type 14. It always loads the source from the database into a
// local object, even if the sales screen holds that document, so there is nothing to release on
// any of the return paths.
void DocumentSearchForm::errorCorrective()
{
    Job *job = Job::create(tr("Kreiranje korektivnog fiskalnog računa"));
    const QList<int> ids = selectedIds();
    if (ids.size() != 1) {
        failJob(job, tr("Potrebno je odabrati 1 dokument"));
        return;
    }
    Document source;
    source.dbLoad(ids.first());
    // Only a closed document can be corrected.
    if (source.status() != QLatin1String("ok")) {
        failJob(job, notOk());
        return;
    }
    Document *corrective = source.duplicate();
    corrective->setTypeId(14);
    corrective->dbSave();
    addRelation(corrective, QStringLiteral("error_corrective"), &source);
    // The relation is stored here explicitly, before handOver(), since the document may be deleted
    // there.
    corrective->documentGraphModel()->dbSave();
    job->finish();
    handOver(corrective);
    close();
}

// Makes a linked copy of type 17 from a closed document. The source can be released straight after
// addRelation(), which has by then taken the id, amount, date and signature it needs.
void DocumentSearchForm::documentCopy()
{
    Job *job = Job::create(tr("Kopija računa"));
    Document *source = closedDocument(job);
    if (!source)
        return;
    Document *copy = source->duplicate();
    copy->setTypeId(17);
    copy->dbSave();
    addRelation(copy, QStringLiteral("duplicate"), source);
    release(source);
    job->finish();
    handOver(copy);
    close();
}

// Unlike documentCopy(), accepts a document of any status, keeps the type duplicate() gives it and
// adds no relation. A job is created only to report a missing selection.
void DocumentSearchForm::duplicate()
{
    Document *source = currentDocument();
    if (!source) {
        failJob(Job::create(tr("Kreiranje duplikata računa")), tr("Potrebno je odabrati 1 dokument"));
        return;
    }
    Document *copy = source->duplicate();
    qDebug().noquote() << "Napravljen duplikat dokumenta:\n" << source->toJsonBytes();
    release(source);
    handOver(copy);
    close();
}

// Turns a stored document into an open one with the opposite amounts and hands it to the sales
// screen. A copy that currentDocument() loaded is reused for this; a document the sales screen
// holds is loaded a second time, so the changes below cannot reach it.
void DocumentSearchForm::on_nullify_clicked()
{
    Document *chosen = currentDocument();
    if (!chosen)
        return;
    const int id = chosen->id();
    // The reversal is a new document made from the stored one: a document
    // the sales screen holds (a sale waiting for its device among them)
    // stays what it is.
    Document *document = chosen;
    OpenDocumentModel *open = PosLink::openDocuments();
    if (open && (open->rowsById.value(id) == chosen || open->current() == chosen)) {
        document = new Document;
        document->dbLoad(id);
        // Shows whether the load found the document. It must be checked before dbDetach(), while
        // the id can still be compared.
        if (document->id() != id) {
            delete document;
            tell(tr("Dokument %1 nije pronađen").arg(id));
            return;
        }
    }
    document->dbDetach();
    document->setStatus(QStringLiteral("open"));
    // These values belong to the original document and its receipt, so the reversal must not carry
    // them over.
    for (const char *column : {"code", "number", "fiscal_id", "remote_id"})
        document->removeValue(QLatin1String(column));
    // Signs are flipped on both sides: a payment of 10 becomes -10 and a quantity of 2 becomes -2.
    // Prices of the lines stay as they are, since negating them too would make the product
    // positive again.
    for (Record *row : document->documentPaymentModel()->rows) {
        auto *payment = static_cast<DocumentPayment *>(row);
        payment->setPrice(-payment->price());
        payment->setReceived(-payment->received());
    }
    for (Record *row : document->documentItemModel()->rows) {
        auto *line = static_cast<DocumentItem *>(row);
        line->setQuantity(-line->quantity());
    }
    qCCritical(logOnly) << "HITNO NAPRAVITI document_graph za storno " << id;
    qDebug() << "Napravljen storno dokumenta: " << id;
    handOver(document);
    close();
}

// Collects several closed, fiscalized invoices of one customer into a single document of type 12.
// Refused invoices are counted and skipped while the others go on. With five selected and two
// refused, the job has a total of 5, an error count of 2 and three increments.
void DocumentSearchForm::summary()
{
    Job *job = Job::create(tr("Kreiranje sumarnog računa"));
    const QList<int> ids = selectedIds();
    job->setTotal(ids.size());
    // The invoices are checked before the summary is made, so that a
    // selection refused as a whole leaves no empty document behind.
    std::vector<std::unique_ptr<Document>> accepted;
    int errors = 0;
    int customerId = 0;
    for (int i = 0; i < ids.size(); ++i) {
        auto invoice = std::make_unique<Document>();
        invoice->dbLoad(ids.at(i));
        QString error;
        const QString id = QString::number(invoice->id());
        if (invoice->type() != QLatin1String("invoice"))
            error = tr("Dokument %1 nije vrsta dokumenta 'invoice'").arg(id);
        else if (invoice->status() != QLatin1String("ok"))
            error = tr("Dokument %1 nema status 'ok'").arg(id);
        else if (!invoice->fiscal() || invoice->fiscal()->signature().isEmpty())
            error = tr("Dokument %1 nije fiskalzovan 'ok'").arg(id);
        else if (i == 0)
            customerId = invoice->customerId();
        else if (invoice->customerId() != customerId)
            error = tr("Dokument %1 nema istog kupca kao početni dokument").arg(id);
        if (!error.isEmpty()) {
            // Holds only the latest refusal; the error count tells how many there were.
            job->setLastError(error);
            job->setErrorCount(++errors);
            continue;
        }
        accepted.push_back(std::move(invoice));
    }
    if (accepted.empty()) {
        failJob(job, tr("Nijedan dokument nije prihvaćen za sumarni račun"));
        return;
    }
    auto *sum = new Document;
    sum->setTypeId(12);
    sum->setCustomerId(customerId);
    // The save gives the summary the id that addRelation() copies for each invoice.
    sum->dbSave();
    for (const std::unique_ptr<Document> &invoice : accepted) {
        // Done before the lines are moved, because the relation's weight is read from the
        // invoice's total.
        addRelation(sum, QStringLiteral("summary"), invoice.get());
        // A copy of the list, as removeRow() changes the model's own rows during the loop.
        const QList<Record *> lines = invoice->documentItemModel()->rows;
        for (Record *row : lines) {
            // The summary holds the line while the invoice lets it go.
            auto *line = static_cast<DocumentItem *>(row);
            line->addObserver(sum);
            // Removal goes by the line's id, so it has to happen before dbDetach().
            invoice->documentItemModel()->removeRow(line->id());
            line->dbDetach();
            line->removeObserver(sum);
            // When merge() returns false the summary has not kept the line object, and it is
            // deleted here.
            if (!sum->documentItemModel()->merge(line))
                delete line;
        }
        const QList<Record *> payments = invoice->documentPaymentModel()->rows;
        for (Record *row : payments) {
            auto *payment = static_cast<DocumentPayment *>(row);
            payment->addObserver(sum);
            invoice->documentPaymentModel()->removeRow(payment->id());
            payment->dbDetach();
            payment->removeObserver(sum);
            sum->documentPaymentModel()->merge(payment);
        }
        job->increment();
    }
    job->finish();
    handOver(sum);
    close();
}

// Applies the selected advance refund to the sale open at the till: the sale takes over the
// customer and gets a relation and a payment of the advance type. Everything is checked before the
// sale is touched, and a failed save is undone in memory. The advance is only read, and released
// on each way out.
void DocumentSearchForm::advanceReference()
{
    Document *advance = chosenDocument();
    if (!advance)
        return;
    if (advance->typeId() != 13) {
        tell(tr("Dokument mora biti vrste Avans (refundacija)"));
        release(advance);
        return;
    }
    // Both checks are needed: type 13 marks an advance, and a non-zero option marks it as a
    // refund.
    if (advance->documentOptionId() == 0) {
        tell(tr("Dokument mora biti vrste Avans REFUNDACIJA"));
        release(advance);
        return;
    }
    Document *current = PosLink::currentDocument();
    if (!current) {
        tell(tr("Nema tekuceg dokumenta za realizaciju avansa"));
        release(advance);
        return;
    }
    // A sale whose receipt is under way is the device's, and one closed
    // (here or by another program) is done: the advance goes into neither,
    // in memory or stored.
    if (current->isReadOnly() || !current->stillOpenInTable()) {
        tell(tr("Avans nije realizovan: %1")
                 .arg(current->isReadOnly() ? current->readOnlyReason() : current->lastError()));
        release(advance);
        return;
    }
    // Kept so that the customer can be put back if the save fails.
    const int customerBefore = current->customerId();
    current->setCustomerId(advance->customerId());
    auto *relation = new DocumentGraph;
    relation->setParentId(current->id());
    relation->setChildId(advance->id());
    relation->setLayer(QStringLiteral("advance"));
    // The sign is turned: an advance refund with a total of -50.00 gives a weight of 50.00, and
    // the payment below a price of 50.00.
    relation->setWeight(-qRound64(advance->total() * 100) / 100.0);
    const qint64 seconds = advance->issueDate().toSecsSinceEpoch();
    if (seconds != 0)
        relation->setValue(QStringLiteral("version"), seconds);
    // The link is named by the advance's code here, where addRelation() uses the fiscal signature.
    if (!advance->code().isEmpty())
        relation->setName(advance->code());
    current->documentGraphModel()->addRow(relation);
    auto *payment = new DocumentPayment;
    payment->setDueDate(advance->paymentDate());
    payment->setPaymentType(PaymentTypeModel::instance()->findByFiscalType(PaymentType::Advance));
    payment->setPrice(-advance->total());
    payment->setReceived(-advance->total());
    qDebug() << current->documentPaymentModel()->objectName() << "Add row to model" << payment;
    current->documentPaymentModel()->addRow(payment);
    if (!current->dbSave()) {
        // Not stored: the sale in memory is as it was, so that no later save
        // stores an advance the cashier was told is not there.
        const QString reason = current->lastError();
        dropUnsaved(current->documentPaymentModel(), payment);
        dropUnsaved(current->documentGraphModel(), relation);
        current->setCustomerId(customerBefore);
        tell(tr("Avans nije realizovan: %1").arg(reason));
        release(advance);
        return;
    }
    current->isValid();
    release(advance);
    close();
}

// Closes a document, or with Ctrl held reopens one. The tests run from the strictest down and the
// first that applies gives the message; the question is asked only when none does. Documents with
// status "open" are sent to the sales screen for closing.
void DocumentSearchForm::complete()
{
    Document *document = chosenDocument();
    if (!document)
        return;
    if (document->isFiscalPending()) {
        // Neither closed nor to be opened: the device has its receipt, and
        // the sale waits for its answer.
        tell(document->readOnlyReason());
    } else if (withCtrl()) {
        // A fiscalized or synchronised document is on record elsewhere: it
        // cannot be taken back into the sales screen.
        if (document->status() == QLatin1String("open")) {
            tell(tr("Dokument je već označen kao otvoren"));
        } else if (document->fiscalId() != 0 || !document->fiscal()->signature().isEmpty()) {
            tell(tr("Dokument je fiskalizovan, ne može se otvoriti."));
        } else if (document->remoteId() != 0) {
            tell(tr("Dokument je sinhronizovan, ne može se otvoriti."));
        } else if (confirm(tr("Da li želite da otvorite dokument?\n(Potrebno je resetovati aplikaciju da bi se pojavio "
                              "u listama)"),
                           tr("Otvoriti dokument"))) {
            document->setStatus(QStringLiteral("open"));
            if (!saved(document)) {
                release(document);
                return;
            }
            const int id = document->id();
            if (OpenDocumentModel *open = PosLink::openDocuments()) {
                // A document already in the open list must not be added twice. From here on the
                // sales screen holds it, so the release() at the end leaves it alone.
                if (!open->rowsById.contains(id))
                    open->addRow(document);
                open->setCurrent(document);
                lower();
            }
            qDebug() << "MarkOpen" << "Dokument: " << id;
            emit dataChanged();
        }
    } else if (document->status() == QLatin1String("ok")) {
        tell(tr("Dokument je već označen kao završen"));
    } else if (document->status() == QLatin1String("open")) {
        tell(tr("Otvorene dokumente možete zaključiti preko glavne forme za prodaju"));
    } else if (confirm(tr("Da li želite da zaključite dokument?\nDokument će se uključiti u pregled prodaje"),
                       tr("Zaključi dokument"))) {
        document->setStatus(QStringLiteral("ok"));
        // The number is generated before the save, so status and number are stored together.
        document->generateNumber();
        if (saved(document)) {
            qDebug() << "MarkOK" << "Dokument: " << document->id();
            emit dataChanged();
        }
    }
    release(document);
}

// Marks the document as deleted and keeps its row in the table. A document that has a code, a
// fiscal record or a remote id is refused, since its number is used up or it is known elsewhere.
void DocumentSearchForm::deleteDocument()
{
    Document *document = chosenDocument();
    if (!document)
        return;
    if (refusedWhileWaiting(document)) {
        release(document);
        return;
    }
    if (document->status() == QLatin1String("deleted"))
        tell(tr("Dokument je već označen kao obrisan"));
    else if (!document->code().isEmpty())
        tell(tr("Dokument je iskoristio redni broj, ne može se obrisati."));
    else if (document->fiscalId() != 0 || document->remoteId() != 0)
        tell(tr("Dokument je fiskalizovan, ne može se obrisati."));
    else if (confirm(tr("Da li želite da obrišete dokument?\nDokument se neće uključiti u pregled prodaje"),
                     tr("Obriši dokument"))) {
        document->setStatus(QStringLiteral("deleted"));
        if (saved(document)) {
            qDebug() << "MarkDeleted" << "Dokument: " << document->id();
            emit dataChanged();
        }
    }
    release(document);
}

// Sets the synchronised mark by hand, or takes it back with Ctrl. A remote id of 0 means not
// synchronised, and the mark is -1.
void DocumentSearchForm::syncronize()
{
    Document *document = chosenDocument();
    if (!document)
        return;
    if (refusedWhileWaiting(document)) {
        release(document);
        return;
    }
    // A document marked as synchronised is never pushed to the server:
    // only an administrator may say so, or take it back.
    if (!AdminRight::check(objectName(), tr("oznaka sinhronizacije dokumenta"))) {
        tell(tr("Potrebna su administratorska prava: oznaka sinhronizacije dokumenta"));
        release(document);
        return;
    }
    if (!withCtrl()) {
        if (document->remoteId() != 0) {
            tell(tr("Dokument je već sinhronizovan"));
        } else if (confirm(tr("Da li želite da označite dokument kao sinhronizovan?"), tr("Označi kao sihronizovan"))) {
            document->setRemoteId(-1);
            if (saved(document)) {
                qDebug() << "MarkRemoteId" << "Dokument: " << document->id();
                emit dataChanged();
            }
        }
    } else if (document->remoteId() == 0) {
        tell(tr("Dokument nije sinhronizovan"));
    } else if (confirm(tr("Da li želite da označite dokument kao NEsinhronizovan?"), tr("Označi kao NEsihronizovan"))) {
        // Clears any remote id, the hand-made -1 as well as one given by a server.
        document->setRemoteId(0);
        if (saved(document)) {
            qDebug() << "UnarkRemoteId" << "Dokument: " << document->id();
            emit dataChanged();
        }
    }
    release(document);
}

// Gives a number to a document that has none. An existing number is never replaced, as 0 is the
// only value taken to mean missing.
void DocumentSearchForm::on_generateCode_clicked()
{
    Document *document = chosenDocument();
    if (!document)
        return;
    if (refusedWhileWaiting(document)) {
        release(document);
        return;
    }
    if (document->number() != 0) {
        tell(tr("Dokument ima generisan broj"));
    } else if (confirm(tr("Da li želite da generišete broj za dokument?"), tr("Generiši broj dokumenta"))) {
        document->generateNumber();
        if (saved(document))
            emit dataChanged();
    }
    release(document);
}

// Decides whether the selected document may go to the till, then has it fiscalized. Each refusal
// shows its own message and leaves toTill false, so one exit releases the document. The order of
// the tests matters: the pending test comes first, so that a receipt under way is followed up
// whatever the document's status.
void DocumentSearchForm::on_printReceipt_clicked()
{
    const bool ctrl = withCtrl();
    Document *document = currentDocument();
    m_table->clearSelection();
    if (!document) {
        tell(tr("Niste odabrali dokument"));
        return;
    }
    DocumentType *type = document->documentType();
    bool toTill = false;
    if (document->isFiscalPending() && PosLink::core()) {
        // Its receipt is under way: the till asks the device what became
        // of it, and never makes a second one.
        qDebug() << "Provjera fiskalizacije u toku za dokument" << document->id();
        toTill = true;
    } else if (document->status() == QLatin1String("open")) {
        tell(tr("Dokument je otvoren, fiskalizacija je dozvoljena samo na formi za prodaju"));
    } else if (document->number() == 0 && type && type->sync() == 0
               && !(document->status() == QLatin1String("ok") && document->typeId() == 9)) {
        tell(tr("Dokument je je potrebno zaključiti na glavnoj formi da bi dobio redni broj"));
    } else if (!ctrl && document->fiscalId() != 0) {
        tell(tr("Dokument je vec fiskalizovan"));
    } else if (type && type->fiscal() == 0) {
        tell(tr("Ova vrsta dokumenta se ne fiskalizuje"));
    } else if (!PosLink::core()) {
        tell(tr("Fiskalizacija nije moguca bez prodajnog mjesta"));
    } else {
        // Given the test above, this is reached with no number and sync 0 only for that closed
        // type 9 document.
        if (document->number() == 0 && type && type->sync() == 0)
            document->generateNumber();
        qDebug() << "Pokrenuta ručna fiskalizacija dokumenta" << document->id();
        // With Ctrl an already fiscalized document gets this far too, and its fiscal record is
        // marked corrective before it is sent.
        if (ctrl)
            document->fiscal()->setCorrective(true);
        toTill = true;
    }
    if (!toTill) {
        release(document);
        return;
    }
    QString error;
    // The fiscalization runs to its end before returning (the core keeps
    // the sale's id, not this copy), so the copy is ours to release.
    const bool fiscalized = PosLink::fiscalizeDocument(document, &error);
    release(document);
    // Emitted after failures as well, because the attempt may have changed what is stored about
    // the document.
    emit dataChanged();
    // A refusal or a device that did not answer is the cashier's to read.
    if (!fiscalized && !error.isEmpty())
        tell(error);
}

// Prints through the till's document printer and makes no fiscal receipt. A missing printer is
// reported to the user instead of leaving the button without effect.
void DocumentSearchForm::on_printTicket_clicked()
{
    Document *document = currentDocument();
    if (!document) {
        tell(tr("Niste odabrali dokument"));
        return;
    }
    if (DocumentPrinter *printer = PosLink::documentPrinter()) {
        printer->print(document, false);
    } else {
        qCritical() << "Document printer not set";
        tell(tr("Nije podešen štampač dokumenata: dokument nije odštampan"));
    }
    release(document);
}

void DocumentSearchForm::on_preview_clicked()
{
    previewReport(0);
}

void DocumentSearchForm::previewReport()
{
    previewReport(0);
}

// Previews every selected document. A report id of 0 picks the report of each document's own type,
// so one selection can use several reports; any other id applies to all. Problems are collected
// and shown in one message at the end, so one document without a report does not stop the rest.
void DocumentSearchForm::previewReport(int report)
{
    const bool ctrl = withCtrl();
    const QList<int> ids = selectedIds();
    if (ids.isEmpty()) {
        tell(tr("Niste odabrali dokument"));
        return;
    }
    QStringList missing;
    for (int id : ids) {
        int wanted = report;
        if (wanted == 0) {
            // Loaded only to learn its type; the preview itself works from the id.
            Document document;
            document.dbLoad(id);
            if (DocumentType *type = document.documentType())
                wanted = type->report();
        }
        auto *found = static_cast<Report *>(ReportModel::instance()->rowsById.value(wanted));
        if (!found) {
            qCritical() << "ERROR report " << wanted;
            missing << (wanted == 0 ? tr("dokument %1: vrsta dokumenta nema izvještaj za štampu").arg(id)
                                    : tr("dokument %1: izvještaj %2 nije pronađen").arg(id).arg(wanted));
            continue;
        }
        // With Ctrl the report is deployed again before each preview.
        if (ctrl)
            found->deploy();
        found->preview(id);
    }
    if (!missing.isEmpty())
        tell(tr("Štampa (PDF) nije moguća:\n") + missing.join(QLatin1Char('\n')));
}

// currentDocument() with a message for the user when there is nothing to return. A non-null result
// still has to be released.
Document *DocumentSearchForm::chosenDocument()
{
    Document *document = currentDocument();
    if (!document)
        tell(tr("Niste odabrali dokument"));
    return document;
}

// Saves and reports a failure. The message is built before discardChanges(), while the error text
// still belongs to the failed save. The document is not released here; that stays with the caller.
bool DocumentSearchForm::saved(Document *document)
{
    if (document->dbSave())
        return true;
    tell(tr("Dokument %1 nije sačuvan: %2").arg(document->id()).arg(document->lastError()));
    // What was refused does not stay in the document shown elsewhere.
    document->discardChanges();
    return false;
}

// Guards changes to a document whose receipt is still awaited. On true the user has been told, but
// the caller must still release the document.
bool DocumentSearchForm::refusedWhileWaiting(Document *document)
{
    if (!document->isFiscalPending())
        return false;
    tell(document->readOnlyReason());
    return true;
}

// Logs the text and then blocks until the box is closed, so what follows a call runs only after
// the user has answered.
void DocumentSearchForm::tell(const QString &text)
{
    qCritical().noquote() << objectName() << text;
    QMessageBox box(QMessageBox::Warning, tr("Pregled dokumenata"), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("documentSearchMessage"));
    box.exec();
}

void DocumentSearchForm::documentToJson()
{
    Document *document = currentDocument();
    if (!document)
        return;
    // Without a parent the view is a window of its own that outlives this form and deletes itself
    // when closed. It holds the text only, so the document can be released right away.
    auto *view = new QPlainTextEdit;
    view->setObjectName(QStringLiteral("documentJson"));
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setPlainText(QString::fromUtf8(document->toJsonBytes()));
    view->resize(800, 800);
    view->show();
    release(document);
}

// Exports the lines of the selected documents as a spreadsheet. An empty selection gives a listing
// with headers and no rows.
void DocumentSearchForm::exportDocuments()
{
    Job *job = Job::create(tr("Listing računa"));
    QStandardItemModel *listing = DocumentListing::build(selectedIds());
    auto *view = new TableView(nullptr);
    // The listing comes without an owner. As a child of the view it is deleted together with it.
    listing->setParent(view);
    view->setModel(listing);
    view->setSaveName(QStringLiteral("listing"));
    view->setProperty("open", true);
    view->exportData();
    // The spreadsheet program reads the file after it was opened; the view
    // goes once that had time to happen, without blocking the screen.
    QTimer::singleShot(5000, view, [job, view] {
        job->finish();
        view->deleteLater();
    });
}
