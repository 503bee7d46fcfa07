/*
 * Administers the rows of table "user" in one window, with a list on the left and a form for one
 * user on the right. Selecting a row copies it into m_info and from there into the form; adding
 * and saving go the other way, from the form into m_info and then to its SQL statement, while
 * deleting works on m_info alone. An m_info.id of 0 means that no user is chosen. Every button
 * ends by reselecting the list and emptying the form, unless the rights field was refused.
 */
#include "Korisnici.h"

#include "AdminRight.h"
#include "Baza.h"
#include "ColumnInput.h"
#include "DisplayNames.h"
#include "SecretColumns.h"
#include "UsersResources.h"
#include "WholeResult.h"

#include <QCheckBox>
#include <QDebug>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

// Only membership counts here: the view keeps the table's own column order, and a name the table
// lacks is simply ignored.
const QStringList Korisnici::shownColumns = {
    QStringLiteral("id"),    QStringLiteral("name"),    QStringLiteral("username"), QStringLiteral("email"),
    QStringLiteral("flags"), QStringLiteral("visible"), QStringLiteral("active"),
};

Korisnici::Korisnici()
    : QDialog(nullptr)
{
    // The button icons are read from resources in buildForm(), so these must be registered first.
    UsersResources::ensure();
    buildForm();
    m_model = new WholeResult<QSqlTableModel>(this, Baza::instance()->database());
    // The table must be set before record() is asked for its fields, which the column labels are
    // built from.
    m_model->setTable(QStringLiteral("user"));
    // The users' columns under their display names ("Korisnik", "Aktivan").
    DisplayNames::labelColumns(m_model, QStringLiteral("user"), m_model->record());
    m_model->select();
    // Setting the model gives the view its columns and its selection model; hiding columns or
    // connecting selectionChanged earlier would have nothing to work on.
    m_view->setModel(m_model);
    showColumns();
    connect(m_view->selectionModel(), SIGNAL(selectionChanged(QItemSelection, QItemSelection)), this,
            SLOT(onSelekcija(QItemSelection, QItemSelection)));
    // Binds the on_<object name>_<signal> slots to the child widgets, so it has to follow
    // buildForm(), which creates and names them.
    QMetaObject::connectSlotsByName(this);
    AdminRight::guard(this);
}

// The window deletes itself when closed, so a caller must neither delete the returned pointer nor
// keep using it after that.
Korisnici *Korisnici::showAdministration()
{
    if (!AdminRight::check(QStringLiteral("Korisnici"), QStringLiteral("Administracija korisnika")))
        return nullptr;
    auto *dialog = new Korisnici;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

// show() and exec() both end up here, so the right is asked again even for a dialog that was
// constructed directly instead of through showAdministration().
void Korisnici::setVisible(bool visible)
{
    QDialog::setVisible(AdminRight::visibleAllowed(this, visible));
}

// Builds the widgets in code. The object names are part of the wiring: the button named "Osvjezi"
// reaches on_Osvjezi_clicked() by that name alone, so renaming one side without the other leaves
// the button dead.
void Korisnici::buildForm()
{
    setObjectName(QStringLiteral("Korisnici"));
    resize(604, 385);
    auto *top = new QHBoxLayout(this);
    top->setObjectName(QStringLiteral("horizontalLayout_2"));

    m_box = new QGroupBox(this);
    m_box->setObjectName(QStringLiteral("groupBox"));
    auto *listLayout = new QVBoxLayout(m_box);
    listLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    m_search = new QLineEdit(m_box);
    m_search->setObjectName(QStringLiteral("lineEdit"));
    m_view = new QTableView(m_box);
    m_view->setObjectName(QStringLiteral("TabelaKorisnici"));
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list is for choosing only; changes go through the form and m_info, never through the
    // model.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The form and m_info hold a single user, so no more than one row may be selected.
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSortingEnabled(false);
    m_view->horizontalHeader()->setHighlightSections(true);
    m_view->verticalHeader()->setVisible(false);
    listLayout->addWidget(m_search);
    listLayout->addWidget(m_view);
    top->addWidget(m_box);

    auto *side = new QVBoxLayout;
    side->setObjectName(QStringLiteral("verticalLayout"));
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setContentsMargins(0, 0, 0, 20);
    // Creates one button, adds it to the row and returns it; the order of the calls below is the
    // order on screen.
    const auto makeButton = [this, buttons](const char *name, const char *icon) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setIcon(QIcon(QLatin1String(icon)));
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setMinimumWidth(60);
        button->setFixedHeight(60);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button);
        return button;
    };
    m_refresh = makeButton("Osvjezi", ":/RES/revert.png");
    m_add = makeButton("Dodaj", ":/RES/Add.png");
    m_delete = makeButton("Obrisi", ":/RES/Erase.png");
    m_save = makeButton("Sacuvaj", ":/RES/Save.png");
    side->addLayout(buttons);

    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 25);
    m_usernameLabel = new QLabel(this);
    m_usernameLabel->setObjectName(QStringLiteral("label_2"));
    m_username = new QLineEdit(this);
    m_username->setObjectName(QStringLiteral("username"));
    m_passwordLabel = new QLabel(this);
    m_passwordLabel->setObjectName(QStringLiteral("label_3"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_flagsLabel = new QLabel(this);
    m_flagsLabel->setObjectName(QStringLiteral("label"));
    m_flags = new QLineEdit(this);
    m_flags->setObjectName(QStringLiteral("flags"));
    m_visible = new QCheckBox(this);
    m_visible->setObjectName(QStringLiteral("visible"));
    m_active = new QCheckBox(this);
    m_active->setObjectName(QStringLiteral("active"));
    grid->addWidget(m_usernameLabel, 0, 0);
    grid->addWidget(m_username, 0, 1);
    grid->addWidget(m_passwordLabel, 4, 0);
    grid->addWidget(m_password, 4, 1);
    grid->addWidget(m_flagsLabel, 5, 0);
    grid->addWidget(m_flags, 5, 1);
    grid->addWidget(m_visible, 6, 1);
    grid->addWidget(m_active, 7, 1);
    side->addLayout(grid);
    side->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    top->addLayout(side);

    // Each call places its second widget right after its first, so the pairs must stay one
    // unbroken chain; a new field has to be linked into it at its place.
    setTabOrder(m_username, m_password);
    setTabOrder(m_password, m_flags);
    setTabOrder(m_flags, m_visible);
    setTabOrder(m_visible, m_active);
    setTabOrder(m_active, m_save);
    setTabOrder(m_save, m_refresh);
    setTabOrder(m_refresh, m_add);
    setTabOrder(m_add, m_delete);
    setTabOrder(m_delete, m_search);
    setTabOrder(m_search, m_view);
    // Comes last because it writes to the widgets created above.
    retranslate();
}

// Holds the form's texts in one place, so that both the first build and a later language change
// can set them.
void Korisnici::retranslate()
{
    setWindowTitle(tr("Administracija korisnika"));
    m_box->setTitle(tr("Korisnici"));
    m_refresh->setText(tr("Osvježi"));
    m_add->setText(tr("Dodaj"));
    m_delete->setText(tr("Obriši"));
    m_save->setText(tr("Sačuvaj"));
    m_usernameLabel->setText(tr("Korisnik"));
    m_passwordLabel->setText(tr("Lozinka"));
    m_flagsLabel->setText(tr("Prava"));
    m_visible->setText(tr("Vidljiv"));
    m_active->setText(tr("Aktivan"));
}

void Korisnici::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void Korisnici::showColumns()
{
    // Chosen by name: a column added to the table later stays hidden, and
    // no secret column is ever shown.
    const QSqlRecord columns = m_model->record();
    // The record lists the fields in column order, so i serves both as field index and as view
    // column.
    for (int i = 0; i < columns.count(); ++i) {
        const QString name = columns.fieldName(i);
        // Either condition hides a column: "password_hash" is not on the list and stays hidden,
        // and a secret name would stay hidden even if someone added it to shownColumns.
        m_view->setColumnHidden(i, !shownColumns.contains(name) || SecretColumns::isSecret(name));
    }
    m_view->resizeColumnsToContents();
    m_view->horizontalHeader()->setStretchLastSection(true);
}

// Copies m_info into the form when a user is chosen and empties the form when the id is 0. The
// rights are then left blank rather than "0"; readForm() takes both as no rights.
void Korisnici::fillForm()
{
    if (m_info.id != 0) {
        m_username->setText(m_info.username);
        m_password->setText(m_info.password);
        m_flags->setText(QString::number(m_info.flags));
        m_visible->setChecked(m_info.visible);
        m_active->setChecked(m_info.active);
        return;
    }
    m_username->clear();
    m_password->clear();
    m_flags->clear();
    m_visible->setChecked(false);
    m_active->setChecked(false);
}

// Works all or nothing: the rights are checked before anything else is copied, so a refusal
// changes only m_info.lastError. The id and passwordHash are not touched here; each caller decides
// what the id should be.
bool Korisnici::readForm()
{
    // Rights that are no whole number are refused, not stored as none: a
    // typing slip would take every right from the user without a word.
    QString problem;
    const QVariant flags = ColumnInput::readTyped(QStringLiteral("int"), tr("Prava"), m_flags->text(), &problem);
    if (!problem.isEmpty()) {
        m_info.lastError = problem;
        qWarning().noquote() << objectName() << problem;
        QMessageBox box(QMessageBox::Warning, windowTitle(), tr("Korisnik nije sačuvan."), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("pravaNisuBroj"));
        box.setInformativeText(problem);
        box.exec();
        m_flags->setFocus();
        return false;
    }
    m_info.username = m_username->text();
    m_info.password = m_password->text();
    // An empty field gives no rights.
    m_info.flags = flags.toLongLong();
    m_info.active = m_active->checkState() != Qt::Unchecked;
    m_info.visible = m_visible->checkState() != Qt::Unchecked;
    return true;
}

// A model reset clears the selection without emitting selectionChanged, so the form has to be
// emptied here. The id must be 0 before fillForm(), which would otherwise write the old user back.
void Korisnici::reset()
{
    m_model->select();
    showColumns();
    m_info.id = 0;
    fillForm();
}

void Korisnici::on_Osvjezi_clicked()
{
    reset();
}

void Korisnici::on_Dodaj_clicked()
{
    // Returning before reset() keeps what was typed, so that only the rights need correcting.
    if (!readForm())
        return;
    // If a row was selected, m_info still carries that user's id; the new user must not take it
    // along.
    m_info.id = 0;
    m_info.insert();
    reset();
}

// The form is reset even when the question is declined, so unsaved typing is lost either way.
void Korisnici::on_Obrisi_clicked()
{
    if (confirmDelete())
        m_info.remove();
    reset();
}

// In contrast to adding, the id stays as the selection set it, so the change concerns the chosen
// user.
void Korisnici::on_Sacuvaj_clicked()
{
    if (!readForm())
        return;
    m_info.update();
    reset();
}

bool Korisnici::confirmDelete()
{
    QMessageBox box;
    box.setObjectName(QStringLiteral("brisanjeKorisnika"));
    box.setWindowTitle(tr("Brisanje zapisa"));
    // The name comes from m_info and not from the field, so a name typed but not saved does not
    // appear in the question.
    box.setInformativeText(tr("Da li ste sigurni da zelite da obrisete korisnika ") + m_info.username + QLatin1Char('?'));
    QPushButton *confirm = box.addButton(tr("obriši"), QMessageBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("obrisi"));
    box.addButton(tr("odustani"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("odustani"));
    box.exec();
    // With custom buttons the return value of exec() is no use, so the clicked button is compared
    // instead. Escape or closing the box counts as the reject button and gives false.
    return box.clickedButton() == confirm;
}

// Loads the current row into m_info and the form. The two selections passed in are not needed, and
// without a valid current row the form stays as it is.
void Korisnici::onSelekcija(QItemSelection, QItemSelection)
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    // The record holds hidden columns too, which is how password_hash can be read although the
    // list does not show it.
    const QSqlRecord row = m_model->record(current.row());
    m_info.username = row.value(QStringLiteral("username")).toString();
    m_info.password = row.value(QStringLiteral("password_hash")).toString();
    // Both members start with the stored hash. readForm() later overwrites only password, so the
    // two differ exactly when the password field was edited.
    m_info.passwordHash = m_info.password;
    m_info.visible = row.value(QStringLiteral("visible")).toInt() != 0;
    m_info.active = row.value(QStringLiteral("active")).toInt() != 0;
    m_info.id = row.value(QStringLiteral("id")).toInt();
    m_info.flags = row.value(QStringLiteral("flags")).toInt();
    fillForm();
}
