/*
 * Lets an operator maintain subjects, their cards and their rows in the subject graph. The
 * selected subject drives the form: subjectSelected() narrows the card list through a proxy and
 * reloads the rights by query. Changes go to the database and to the process-wide models, which
 * other parts of the program read as well, so a delete has to reach both. cardRead() takes a card
 * number and either jumps to its owner or offers to store it for the current subject. The group
 * and rights panes are built and filled like the rest but kept hidden.
 */
#include "AccessControlAdministrationForm.h"

#include "Baza.h"
#include "Card.h"
#include "CardEditForm.h"
#include "CardModel.h"
#include "Subject.h"
#include "SubjectGraphModel.h"
#include "SubjectModel.h"
#include "TimeSource.h"
#include "WholeResult.h"

#include <QAction>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlRelationalTableModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// No card's holder matches it: the list stays empty until a subject is chosen.
const char *const noHolder = "(?!)";
}

AccessControlAdministrationForm::AccessControlAdministrationForm(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AccessControlAdmministrationForm"));
    resize(957, 668);
    setWindowTitle(tr("Kontrola pristupa - podesavanja"));
    // Closing the form deletes it, so it has to be created with new, and a pointer kept elsewhere
    // is dead after the close.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *top = new QHBoxLayout(this);
    top->setObjectName(QStringLiteral("horizontalLayout_5"));
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    top->addWidget(m_splitter);

    auto *left = new QWidget(m_splitter);
    left->setObjectName(QStringLiteral("layoutWidget"));
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_4"));
    m_btnNewSubject = new QPushButton(QIcon(QStringLiteral(":/RES/Add.png")), tr("Dodaj"), left);
    m_btnNewSubject->setObjectName(QStringLiteral("btnNewSubject"));
    m_btnDeleteSubject = new QPushButton(QIcon(QStringLiteral(":/RES/Erase.png")), tr("Obrisi"), left);
    m_btnDeleteSubject->setObjectName(QStringLiteral("btnDeleteSubject"));
    for (QPushButton *button : {m_btnNewSubject, m_btnDeleteSubject}) {
        button->setIconSize(QSize(32, 32));
        buttons->addWidget(button);
    }
    leftLayout->addLayout(buttons);
    auto *subjects = new QGroupBox(tr("Subjekti"), left);
    subjects->setObjectName(QStringLiteral("groupBox"));
    auto *subjectsLayout = new QHBoxLayout(subjects);
    subjectsLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_subject = table("subject", subjects);
    subjectsLayout->addWidget(m_subject);
    leftLayout->addWidget(subjects, 2);

    auto *right = new QWidget(m_splitter);
    right->setObjectName(QStringLiteral("layoutWidget1"));
    auto *vl = new QVBoxLayout(right);
    vl->setObjectName(QStringLiteral("vl"));
    vl->setContentsMargins(0, 0, 0, 0);
    auto *hl = new QHBoxLayout;
    hl->setObjectName(QStringLiteral("hl"));
    m_gbGrupe = new QGroupBox(tr("Grupe"), right);
    m_gbGrupe->setObjectName(QStringLiteral("gbGrupe"));
    auto *groupLayout = new QVBoxLayout(m_gbGrupe);
    groupLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    m_group = table("group", m_gbGrupe);
    groupLayout->addWidget(m_group);
    m_gbPrava = new QGroupBox(tr("Prava pristupa"), right);
    m_gbPrava->setObjectName(QStringLiteral("gbPrava"));
    auto *rightsLayout = new QVBoxLayout(m_gbPrava);
    rightsLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_permission = table("permission", m_gbPrava);
    rightsLayout->addWidget(m_permission);
    hl->addWidget(m_gbGrupe);
    hl->addWidget(m_gbPrava);
    vl->addLayout(hl, 400);
    auto *cards = new QGroupBox(tr("Kartice"), right);
    cards->setObjectName(QStringLiteral("groupBox_3"));
    cards->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto *cardsLayout = new QGridLayout(cards);
    cardsLayout->setObjectName(QStringLiteral("gridLayout"));
    m_card = table("card", cards);
    // Cells are not edited in place; a card's fields are set in a CardEditForm, as insertCard()
    // does.
    m_card->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_card->setAlternatingRowColors(true);
    cardsLayout->addWidget(m_card, 0, 0);
    vl->addWidget(cards, 300);
    // Extra width goes to the right side; the subject list keeps its size when the window grows.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);

    connect(m_btnNewSubject, &QPushButton::clicked, this, &AccessControlAdministrationForm::on_btnNewSubject_clicked);
    connect(m_btnDeleteSubject, &QPushButton::clicked, this,
            &AccessControlAdministrationForm::on_btnDeleteSubject_clicked);

    // Subjects.
    SubjectModel *subjectModel = SubjectModel::instance();
    m_subject->setModel(subjectModel);
    // Columns 0 and 1 stay visible. Column 0 holds the id, which insertCard() and cardRead() read
    // through the model.
    for (int column = 2; column < subjectModel->columnCount(); ++column)
        m_subject->hideColumn(column);
    m_subject->resizeColumnsToContents();
    // setModel() gives the view a new selection model, so this connection has to come after it.
    // Setting another model later would lose it.
    connect(m_subject->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &AccessControlAdministrationForm::subjectSelected);

    // Cards of the selected subject.
    m_cardFilter = new QSortFilterProxyModel(this);
    m_cardFilter->setSourceModel(CardModel::instance());
    // The filter compares column 5 of the card model with the id of the chosen subject, so that
    // column must stay the holder's id. If the model's columns move, this number has to move with
    // them.
    m_cardFilter->setFilterKeyColumn(5);
    // Matches the raw value instead of the text shown, which may be formatted for display.
    m_cardFilter->setFilterRole(Qt::EditRole);
    m_cardFilter->setFilterRegularExpression(QString::fromLatin1(noHolder));
    m_card->setModel(m_cardFilter);
    m_card->setContextMenuPolicy(Qt::ActionsContextMenu);
    action(m_card, "Select", ":/RES/Search.png", &AccessControlAdministrationForm::selectCard);
    action(m_card, "Delete", ":/RES/Erase.png", &AccessControlAdministrationForm::deleteCard);
    action(m_card, "Update", ":/RES/Edit.png", &AccessControlAdministrationForm::updateCard);
    action(m_card, "Insert", ":/RES/Add.png", &AccessControlAdministrationForm::insertCard);

    // Rights and groups on the subject graph.
    m_rights = new WholeResult<QSqlRelationalTableModel>(this, Baza::instance()->database());
    // The hidden column is the one the rights are filtered by in subjectSelected(), so it would
    // show the same id in each row.
    setUpGraphPane(m_rights, m_permission, "parent_id");
    action(m_permission, "Delete", ":/RES/Erase.png", &AccessControlAdministrationForm::deletePermission);
    action(m_permission, "Update", ":/RES/Edit.png", &AccessControlAdministrationForm::updatePermission);
    action(m_permission, "Insert", ":/RES/Add.png", &AccessControlAdministrationForm::insertPermission);
    m_groups = new WholeResult<QSqlRelationalTableModel>(this, Baza::instance()->database());
    setUpGraphPane(m_groups, m_group, "child_id");
    action(m_group, "Delete", ":/RES/Erase.png", &AccessControlAdministrationForm::deleteGroup);
    action(m_group, "Update", ":/RES/Edit.png", &AccessControlAdministrationForm::updateGroup);
    action(m_group, "Insert", ":/RES/Add.png", &AccessControlAdministrationForm::insertGroup);

    // Hidden only: subjectSelected() goes on filtering and loading the rights while nobody sees
    // them.
    m_gbGrupe->hide();
    m_gbPrava->hide();
    vl->setStretch(0, 100);
    // The panes' layout leaves; their widgets stay, hidden, children of the pane.
    delete vl->takeAt(0);
}

AccessControlAdministrationForm::~AccessControlAdministrationForm() = default;

// Makes the views alike: whole rows, one at a time. The delete and insert methods rely on this
// when they take the first selected row as the choice.
QTableView *AccessControlAdministrationForm::table(const char *name, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

// Adds an entry to a view's context menu, which lists the entries in the order of these calls. The
// form owns the action, so it lives as long as the form. The text is translated with "crud" as its
// disambiguation, and since it arrives as a variable, Qt's extraction tool does not find it here.
QAction *AccessControlAdministrationForm::action(QTableView *view, const char *text, const char *icon,
                                                 void (AccessControlAdministrationForm::*slot)())
{
    auto *made = new QAction(QIcon(QString::fromLatin1(icon)), tr(text, "crud"), this);
    connect(made, &QAction::triggered, this, slot);
    view->addAction(made);
    return made;
}

// Prepares one view on the subject_graph table. The order matters: fieldIndex() and record() know
// the columns only after setTable(), and a column can be hidden only once the view has the model.
// No select() is called here; the rights get their rows in subjectSelected().
void AccessControlAdministrationForm::setUpGraphPane(QSqlRelationalTableModel *model, QTableView *view,
                                                     const char *hidden)
{
    model->setTable(QStringLiteral("subject_graph"));
    // Changes wait in the model until submitAll(), which lets deleteGraphRow() take back a failed
    // delete with revertAll().
    model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    view->setModel(model);
    view->hideColumn(model->fieldIndex(QString::fromLatin1(hidden)));
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString field = model->record().fieldName(column);
        model->setHeaderData(column, Qt::Horizontal, Baza::instance()->trFieldName(QStringLiteral("subject_graph"), field));
    }
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Gives 0 when no row is current, so a caller that writes the id must rule that case out first, as
// cardRead() does.
int AccessControlAdministrationForm::currentSubjectId() const
{
    const QModelIndex current = m_subject->selectionModel()->currentIndex();
    const Record *subject = current.isValid() ? SubjectModel::instance()->at(current.row()) : nullptr;
    return subject ? subject->id() : 0;
}

void AccessControlAdministrationForm::subjectSelected(QModelIndex current)
{
    const Record *subject = SubjectModel::instance()->at(current.row());
    const int id = subject ? subject->id() : 0;
    qDebug() << objectName() << "Odabran subjekat " << id;
    // The anchors demand the whole value: for subject 7 the pattern is ^7$, which fits 7 but not
    // 17 or 70. It also replaces the pattern that kept the list empty at the start.
    m_cardFilter->setFilterRegularExpression(QStringLiteral("^%1$").arg(id));
    m_card->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_rights->setFilter(QStringLiteral("parent_id=%1").arg(id));
    // setFilter() queries again by itself only when the model already holds rows, so the first
    // load needs this call.
    m_rights->select();
    m_permission->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void AccessControlAdministrationForm::on_btnNewSubject_clicked()
{
    auto *subject = new Subject;
    subject->setName(QStringLiteral("Novi subjekat"));
    // Saved before it is added, so the model and its views never get a subject the database
    // refused. On failure nothing else holds the object, and it is deleted here.
    if (!subject->dbSave()) {
        qCritical() << objectName() << "Greska dodavanja subjekta" << subject->lastError();
        delete subject;
        return;
    }
    SubjectModel::instance()->addRow(subject);
    m_subject->scrollToBottom();
}

void AccessControlAdministrationForm::on_btnDeleteSubject_clicked()
{
    const QModelIndex current = m_subject->selectionModel()->currentIndex();
    if (!current.isValid()) {
        qCritical() << "Odaberite subjekat koji zelite da obrisete";
        return;
    }
    QMessageBox box(QMessageBox::Question, tr("Brisanje subjekta"), tr("Da li želite da obrišete subjekta?"),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("deleteSubjectBox"));
    box.button(QMessageBox::Ok)->setText(tr("Obriši"));
    box.button(QMessageBox::Cancel)->setText(tr("Odustani"));
    box.setDefaultButton(QMessageBox::Ok);
    if (box.exec() != QMessageBox::Ok)
        return;
    SubjectModel *model = SubjectModel::instance();
    Subject *subject = model->at(current.row());
    // Read before dbDelete(), because deleting empties the record and removeRow() below still
    // needs the id.
    const int id = subject ? static_cast<Record *>(subject)->id() : 0;
    if (!subject || !static_cast<Record *>(subject)->dbDelete()) {
        qCritical() << objectName() << "Greska brisanja zapisa";
        return;
    }
    model->removeRow(id);
    qDebug() << objectName() << "Korisnik obrisao zapis";
}

// Creates a card with defaults, stores it and lists it before the dialog opens. Accepting saves it
// a second time with the edited values; cancelling takes it out again. The card is therefore
// visible in the process-wide model while the dialog is still open.
void AccessControlAdministrationForm::insertCard()
{
    const QModelIndexList selected = m_subject->selectionModel()->selectedRows();
    if (selected.size() != 1) {
        qCritical() << objectName() << "Odaberite jednog subjekta za dodavanje kartice";
        return;
    }
    // The view shows the subject model directly, without a proxy, so the row number can be used as
    // it is.
    const int holder = m_subject->model()->index(selected.first().row(), 0).data(Qt::EditRole).toInt();
    auto *card = new Card;
    card->setSubjectId(holder);
    const QDateTime now = TimeSource::now();
    card->setValidFrom(now);
    card->setValidUntil(now.addYears(20));
    card->setType(QStringLiteral("mifare"));
    // A failed save does not end the method: the dialog still opens, and accepting it tries again.
    if (!card->dbSave())
        qWarning() << objectName() << "Nova kartica nije sacuvana" << card->lastError();
    CardModel *cards = CardModel::instance();
    cards->addCard(card, false);

    CardEditForm form;
    form.setCard(card);
    if (form.exec() == QDialog::Accepted) {
        if (!card->dbSave())
            qCritical() << objectName() << "Greska cuvanja kartice" << card->lastError();
        return;
    }
    // Deleting the row empties the record; the model finds it by what it held.
    const Record::Snapshot held = card->snapshot();
    // A card that was never stored has no row to delete, so the id is tested first. After a delete
    // the old values are put back, because remove() below looks for the card by them.
    if (card->id() > 0 && card->dbDelete())
        card->restore(held);
    cards->remove(card);
}

void AccessControlAdministrationForm::deleteCard()
{
    CardModel *cards = CardModel::instance();
    const QModelIndexList selected = m_card->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected) {
        // The row number counts filtered rows: row 0 here may be row 12 of the card model. The id
        // is therefore read through the proxy and the card is looked up by it.
        const int id = m_cardFilter->index(index.row(), 0).data(Qt::EditRole).toInt();
        QMessageBox box(this);
        box.setObjectName(QStringLiteral("deleteCardBox"));
        box.setWindowTitle(tr("Brisanje zapisa"));
        box.setInformativeText(tr("Da li ste sigurni da zelite da obrisete karticu %1").arg(id));
        QPushButton *yes = box.addButton(Baza::instance()->trFieldName(QStringLiteral("crud"), QStringLiteral("delete")),
                                         QMessageBox::AcceptRole);
        QPushButton *no = box.addButton(Baza::instance()->trFieldName(QStringLiteral("crud"), QStringLiteral("revert")),
                                        QMessageBox::RejectRole);
        box.setEscapeButton(no);
        box.exec();
        // The buttons are custom ones, for which the result of exec() is no standard button code,
        // so the clicked button itself is compared. Escape counts as the second button.
        if (box.clickedButton() != yes)
            continue;
        // Looked up only now: events run while the box is open, so the card may have left the
        // model in the meantime.
        auto *card = static_cast<Card *>(cards->rowsById.value(id));
        if (!card)
            continue;
        qDebug() << cards->objectName() << "Delete row from model";
        const Record::Snapshot held = card->snapshot();
        // The model changes only after the database has dropped the row; on failure the card stays
        // listed.
        if (card->dbDelete()) {
            card->restore(held);
            cards->remove(card);
        }
    }
}

// Deletes the selected row of either graph pane after a confirmation. View and model must belong
// together, because the row number selected in the view is used directly in the model.
void AccessControlAdministrationForm::deleteGraphRow(QTableView *view, QSqlRelationalTableModel *model)
{
    QMessageBox box(this);
    box.setObjectName(QStringLiteral("deleteGraphBox"));
    box.setWindowTitle(tr("Brisanje zapisa"));
    box.setInformativeText(tr("Da li ste sigurni da zelite da obrisete pravo pristupa"));
    QPushButton *yes = box.addButton(tr("obriši"), QMessageBox::AcceptRole);
    QPushButton *no = box.addButton(tr("odustani"), QMessageBox::RejectRole);
    box.setEscapeButton(no);
    box.exec();
    if (box.clickedButton() != yes)
        return;
    // The answer says delete: the selected row goes.
    const QModelIndexList selected = view->selectionModel() ? view->selectionModel()->selectedRows() : QModelIndexList();
    if (selected.isEmpty()) {
        qCritical() << objectName() << "Nije odabran zapis za brisanje";
        return;
    }
    const int row = selected.first().row();
    // Taken before the row goes, as the process-wide graph is keyed by this id and needs it at the
    // end.
    const int graphId = model->data(model->index(row, model->fieldIndex(QStringLiteral("id")))).toInt();
    // Under manual submit this only marks the row; submitAll() runs the delete. If that fails,
    // revertAll() clears the mark, so a later submit does not try the same delete again.
    model->removeRow(row);
    if (!model->submitAll()) {
        qCritical() << objectName() << "Greska brisanja zapisa" << model->lastError().text();
        model->revertAll();
        return;
    }
    model->select();
    // The decisions read the rights from the process-wide graph: a deleted
    // right stops counting now, not at the next start.
    SubjectGraphModel *graph = SubjectGraphModel::instance();
    // The process-wide graph is loaded apart from this table model and may not hold the row.
    if (graph->rowsById.contains(graphId))
        graph->removeRow(graphId);
}

void AccessControlAdministrationForm::deletePermission()
{
    deleteGraphRow(m_permission, m_rights);
}

void AccessControlAdministrationForm::deleteGroup()
{
    deleteGraphRow(m_group, m_groups);
}

// Handles a card number in two ways. A number already stored leads to its owner and is never
// written again, even if the owner is not in the model. A number not found is offered to the
// current subject, and written only after the operator confirms.
void AccessControlAdministrationForm::cardRead(QString code)
{
    qDebug() << objectName() << " zahtjev upisa kartice " << code;
    // A card number is a subject's property "kartica"; the code is a bound value.
    QSqlQuery query(Baza::instance()->database());
    query.prepare(QStringLiteral("SELECT `key` FROM property WHERE `table` = 'subject' AND name = 'kartica' AND value = ?"));
    query.addBindValue(code);
    if (!query.exec()) {
        qCritical() << objectName() << "Greska citanja kartice" << query.lastError().text();
        return;
    }
    if (query.next()) {
        const int owner = query.value(0).toInt();
        SubjectModel *model = SubjectModel::instance();
        for (int row = 0; row < model->rowCount(); ++row) {
            // Column 0 is the subject's id, compared with the `key` of the property row that was
            // found.
            if (model->index(row, 0).data(Qt::EditRole).toInt() == owner) {
                // Moves the current row, which runs subjectSelected() if the row changes, so the
                // cards and rights follow the owner.
                m_subject->setCurrentIndex(model->index(row, 0));
                return;
            }
        }
        qCritical() << "kartica pronadjena ali nema vlasnika" << code;
        return;
    }
    // Fixed before the box opens, so the number goes to the subject that was current when the card
    // was read. Without a current row this is 0, and the test below stops that from being stored.
    const int subject = currentSubjectId();
    if (!m_subject->selectionModel()->currentIndex().isValid()) {
        qCritical() << "prvo odaberite subjekat";
        return;
    }
    QMessageBox box(QMessageBox::Question, tr("Izmjena kartice"), tr("Da li želite da sačuvate izmjene"),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("saveCardBox"));
    box.button(QMessageBox::Ok)->setText(tr("Sačuvaj"));
    box.button(QMessageBox::Cancel)->setText(tr("Odustani"));
    box.setDefaultButton(QMessageBox::Ok);
    if (box.exec() != QMessageBox::Ok) {
        qDebug() << "Otkazan upis kartice " << code;
        return;
    }
    // The answer says save: the number becomes the subject's card number.
    QSqlQuery insert(Baza::instance()->database());
    insert.prepare(QStringLiteral("INSERT INTO property (`table`, `key`, name, value) VALUES ('subject', ?, 'kartica', ?)"));
    // Bound in the order of the question marks: the subject's id as `key`, then the number as
    // value. The lookup above reads them back the same way, so table, name and order must stay in
    // step.
    insert.addBindValue(subject);
    insert.addBindValue(code);
    if (!insert.exec()) {
        qCritical() << objectName() << "Greska upisa kartice" << insert.lastError().text();
        return;
    }
    qDebug() << "Upisana kartica " << code;
}
