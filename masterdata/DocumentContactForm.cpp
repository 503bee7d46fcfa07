/*
 * Fills the form from a contact, checks the entries and writes them back. A contact enters through
 * hold() and leaves through release(), which between them keep the observer registration and the
 * mark telling whether the dialog created it. Saving validates first, creates a contact if there
 * is none, copies the fields and accepts only after the row is stored. Removing releases the
 * contact before accepting, so contact() is then null. The destructor reads the dialog's result to
 * decide whether a created contact may be deleted.
 */
#include "DocumentContactForm.h"
#include "ui_DocumentContactForm.h"

#include "ActiveIcon.h"
#include "CityModel.h"
#include "Contact.h"
#include "CountryModel.h"
#include "MasterDataResources.h"
#include "WidgetKitResources.h"

#include <QAbstractTextDocumentLayout>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QStringList>
#include <QStyle>
#include <QTextDocument>

DocumentContactForm::DocumentContactForm(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DocumentContactForm)
    , m_icon(new ActiveIcon)
{
    MasterDataResources::ensure();
    WidgetKitResources::ensure();
    ui->setupUi(this);
    const QList<QPair<QLineEdit *, const char *>> icons{
        {ui->name, ":/RES/Admin.png"},          {ui->identity_number, ":/RES/fingerprint.png"},
        {ui->identity_card, ":/RES/id_card.png"}, {ui->phone, ":/RES/phone.png"},
        {ui->email, ":/RES/gmail.png"},         {ui->approval_number, ":/RES/Invoice.png"}};
    for (const auto &icon : icons)
        icon.first->addAction(QIcon(QLatin1String(icon.second)), QLineEdit::LeadingPosition);

    ui->city->setModel(CityModel::instance());
    ui->city->setModelColumn(1);
    ui->country->setModel(CountryModel::instance());
    ui->country->setModelColumn(1);

    // Connected before the icon is set, so that a signal sent from setIcon() already reaches the
    // button.
    connect(m_icon, &ActiveIcon::iconChanged, ui->save, &QToolButton::setIcon);
    m_icon->setIcon(QIcon(QStringLiteral(":/RES/Save.png")));

    // Fixes the address box at three text lines plus frame and margins. With a line spacing of 15,
    // a frame of 1, a document margin of 4 and no contents margins, that is 45 + 2 * 5 = 55
    // pixels.
    QTextDocument *document = ui->address->document();
    const QMargins margins = ui->address->contentsMargins();
    const double height = 3 * QFontMetricsF(document->defaultFont()).lineSpacing()
                          + 2 * (ui->address->frameWidth() + document->documentMargin()) + margins.top()
                          + margins.bottom();
    ui->address->setFixedHeight(int(height));

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: rgb(200, 30, 30);"));
    m_message->hide();
    // Above the buttons, where the cashier looks before pressing them again.
    ui->formLayout->insertRow(ui->formLayout->rowCount() - 1, m_message);

    QSettings settings(QStringLiteral("./data/settings.ini"), QSettings::IniFormat);
    // The stored ids preset both boxes. A missing setting reads as 0, which selects the first row.
    selectStoredId(settings.value(QStringLiteral("city/id"), 0).toInt(), true);
    selectStoredId(settings.value(QStringLiteral("country/id"), 0).toInt(), false);
}

DocumentContactForm::~DocumentContactForm()
{
    // After an accepted dialog the caller has taken the contact.
    release(result() != QDialog::Accepted);
    delete m_icon;
    delete ui;
}

// Id 0 selects the first row and an unknown id selects nothing (-1). A known id is turned into its
// position in the model's rows, which is also its row in the box.
void DocumentContactForm::selectStoredId(int id, bool city)
{
    QComboBox *box = city ? ui->city : ui->country;
    int row = 0;
    if (id != 0) {
        // Generic because the city and country models are different types; each call gets its own
        // pointer type and still returns an int.
        const auto rowOf = [id](const auto *model) {
            return model->rows.indexOf(model->rowsById.value(id, nullptr));
        };
        const bool known = city ? CityModel::instance()->rowsById.contains(id)
                                : CountryModel::instance()->rowsById.contains(id);
        row = !known ? -1 : city ? rowOf(CityModel::instance()) : rowOf(CountryModel::instance());
    }
    box->setCurrentIndex(row);
}

// Holding the same contact again changes nothing, not even the created mark. on_revert_clicked()
// and on_cancel_clicked() rely on this: they pass the held contact through setContact(), which
// says created is false, and a contact the dialog made must still count as its own.
void DocumentContactForm::hold(Contact *contact, bool created)
{
    if (contact == m_contact)
        return;
    release(true);
    m_contact = contact;
    m_created = created;
    if (m_contact)
        m_contact->addObserver(this);
}

// Lets go of the held contact; without one it does nothing. Deletion needs three things at once:
// the caller of release() asks for it, the dialog created the contact, and no observer is left
// after this one is removed. If another holder still observes it, it stays alive.
void DocumentContactForm::release(bool deleteCreated)
{
    if (!m_contact)
        return;
    // The member is emptied first, so code reached from removeObserver() no longer finds the
    // contact here.
    Contact *gone = m_contact;
    m_contact = nullptr;
    gone->removeObserver(this);
    // A contact that came from the caller is the caller's to let go.
    if (deleteCreated && m_created && gone->observerCount() == 0)
        delete gone;
    m_created = false;
}

void DocumentContactForm::showId(int id, bool city)
{
    QComboBox *box = city ? ui->city : ui->country;
    QAbstractItemModel *model = box->model();
    // The model search's default: the first id whose text begins with the
    // stored one, from the top.
    const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, id, 1);
    // Without a hit the box keeps its current selection, such as the preset from the settings.
    if (!found.isEmpty())
        box->setCurrentIndex(found.first().row());
}

// Null releases the held contact and empties the text fields, while the two boxes keep their
// selection.
void DocumentContactForm::setContact(Contact *contact)
{
    hold(contact, false);
    if (!contact) {
        clear();
        return;
    }
    const QList<QPair<QLineEdit *, const char *>> fields{
        {ui->name, "name"},   {ui->identity_number, "identity_number"}, {ui->identity_card, "identity_card"},
        {ui->phone, "phone"}, {ui->email, "email"},                     {ui->approval_number, "approval_number"}};
    for (const auto &field : fields)
        field.first->setText(contact->value(QLatin1String(field.second)).toString());
    ui->address->setPlainText(contact->value(QStringLiteral("address")).toString());
    showId(contact->value(QStringLiteral("city_id")).toInt(), true);
    showId(contact->value(QStringLiteral("country_id")).toInt(), false);
}

void DocumentContactForm::clear()
{
    ui->name->clear();
    ui->address->clear();
    ui->approval_number->clear();
    ui->email->clear();
    ui->phone->clear();
    ui->identity_card->clear();
    ui->identity_number->clear();
}

// Every check runs before the method can leave, so all failed fields are marked and listed
// together, and the focus goes to the first of them. The contact is not touched until all checks
// pass.
void DocumentContactForm::on_save_clicked()
{
    struct Check
    {
        QLineEdit *field;
        bool failed;
        const char *message;
    };
    // A name needs two characters: "A" fails and "An" passes. The other two fields fail when
    // empty.
    const Check checks[] = {
        {ui->name, ui->name->text().size() < 2, "Niste unijeli ime"},
        {ui->identity_number, ui->identity_number->text().isEmpty(), "Niste unijeli jmbg (13 karaktera)"},
        {ui->approval_number, ui->approval_number->text().isEmpty(), "Niste identifikacioni broj"},
    };
    QStringList failures;
    QLineEdit *firstFailed = nullptr;
    for (const Check &check : checks) {
        if (check.failed) {
            qCritical() << check.message;
            failures << QString::fromUtf8(check.message);
            if (!firstFailed)
                firstFailed = check.field;
        }
        // Set for passed checks too, which clears a mark from an earlier try. A style sheet rule
        // that tests a property is not evaluated again when the property changes, hence the
        // unpolish and polish.
        check.field->setProperty("requiredField", check.failed);
        check.field->style()->unpolish(check.field);
        check.field->style()->polish(check.field);
    }
    // The cashier reads why the dialog stays open, not only the marks.
    showMessage(failures.join(QLatin1Char('\n')));
    if (firstFailed) {
        firstFailed->setFocus();
        return;
    }

    // Created only now, so a form that fails the checks leaves no contact behind. If storing
    // fails, the contact stays held and the next attempt uses it again.
    if (!m_contact)
        hold(new Contact, true);
    const QList<QPair<const char *, QString>> values{
        {"name", ui->name->text()},
        {"identity_number", ui->identity_number->text()},
        {"identity_card", ui->identity_card->text()},
        {"phone", ui->phone->text()},
        {"email", ui->email->text()},
        {"approval_number", ui->approval_number->text()},
        {"address", ui->address->toPlainText()}};
    for (const auto &value : values)
        m_contact->setValue(QLatin1String(value.first), value.second);
    // The box shows column 1, but the id is in column 0 of the same row. No selection is stored as
    // 0.
    const auto idAt = [](QComboBox *box) {
        const int row = box->currentIndex();
        return row < 0 ? 0 : box->model()->index(row, 0).data(Qt::DisplayRole).toInt();
    };
    m_contact->setValue(QStringLiteral("city_id"), idAt(ui->city));
    m_contact->setValue(QStringLiteral("country_id"), idAt(ui->country));

    // A failed save keeps the dialog open with the reason shown; accept() would hand the caller a
    // contact that has no stored row.
    if (!m_contact->dbSave()) {
        m_lastError = m_contact->lastError();
        qCritical() << objectName() << "Kontakt nije sacuvan:" << m_lastError;
        showMessage(QStringLiteral("Kontakt nije sačuvan: ") + m_lastError);
        return;
    }
    // Names, identity numbers and phones stay out of the log.
    qDebug() << objectName() << "Potvrđen kontakt " << m_contact->id();
    accept();
}

void DocumentContactForm::showMessage(const QString &text)
{
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
}

// Shows the contact's own values again, dropping what was typed. Without a contact the text fields
// are emptied.
void DocumentContactForm::on_revert_clicked()
{
    setContact(m_contact);
}

void DocumentContactForm::on_cancel_clicked()
{
    // The fields are restored before closing, in case the dialog object is shown again. The
    // contact stays held until the destructor.
    setContact(m_contact);
    reject();
}

void DocumentContactForm::on_remove_clicked()
{
    if (m_contact) {
        // The row goes only when no document names it, on either engine
        // (SQLite does not hold the key): the current document's saved row
        // still does, so the caller stores the document without the contact
        // and then removes the row; one another document names stays.
        m_lastError.clear();
        // Read before clearValues() can forget it, since the log line below may need it.
        const int id = m_contact->id();
        const int deleted = Contact::deleteUnnamed(id, &m_lastError);
        if (deleted == 1)
            m_contact->clearValues(); // as a deleted record forgets its row
        else if (deleted == 0 && id > 0)
            qDebug() << objectName() << "Kontakt ostaje dok ga dokument navodi:" << id;
        // Comes last, because it may delete the contact that the lines above still use.
        release(true);
        qDebug() << objectName() << "Korisnik obrisao kontakt podatke";
    }
    accept();
}

// Moves the four buttons into one icon-only row at the end of the form. Each call appends another
// row, so it is meant to run once.
void DocumentContactForm::responsive()
{
    auto *row = new QHBoxLayout;
    for (QToolButton *button : {ui->cancel, ui->remove, ui->revert, ui->save}) {
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        row->addWidget(button);
    }
    ui->formLayout->addRow(row);
}
