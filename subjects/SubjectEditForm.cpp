/*
 * Lets the user edit one subject and, if wanted, fill in its name and address from a public
 * register. setSubject copies the subject into the widgets; typing and register answers change
 * only the widgets, and on_accept_clicked writes them to the subject. Register clients answer
 * through signals, so a search does not block the dialog. The initial type choices come from a
 * settings file that on_saveDefault_clicked writes. The two slots named on_..._clicked are
 * connected by setupUi through object names, so renaming a button or a slot breaks the link.
 */
#include "SubjectEditForm.h"
#include "ui_SubjectEditForm.h"

#include "ActiveIcon.h"
#include "IdentityType.h"
#include "IdentityTypeModel.h"
#include "MasterDataResources.h"
#include "PublicSubjectRegisterClient.h"
#include "Subject.h"
#include "WidgetKitResources.h"

#include <QAction>
#include <QCursor>
#include <QDebug>
#include <QMenu>
#include <QPointer>
#include <QSettings>

namespace {

// Relative to the process's working directory, not to the executable.
const QString settingsFile = QStringLiteral("./data/settings.ini");
const QString typeKey = QStringLiteral("subject/type");
const QString identityTypeKey = QStringLiteral("subject/identity_type_id");
// The identity type model's column with the type's name and icon.
const int identityNameColumn = 2;

} // namespace

SubjectEditForm::SubjectEditForm(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SubjectEditForm)
{
    MasterDataResources::ensure();
    WidgetKitResources::ensure();
    ui->setupUi(this);
    setWindowFlags(Qt::WindowStaysOnTopHint);
    connect(ui->cancel, &QToolButton::clicked, this, &QDialog::reject);

    auto *defaultIcon = new ActiveIcon(this);
    connect(defaultIcon, &ActiveIcon::iconChanged, ui->saveDefault, &QToolButton::setIcon);
    defaultIcon->setIcon(QIcon(QStringLiteral(":/RES/Funnel.png")));
    defaultIcon->save();

    for (QWidget *field : std::initializer_list<QWidget *>{ui->phone, ui->email, ui->contact, ui->note, ui->phoneLabel,
                                                           ui->emailLabel, ui->contactLabel, ui->noteLabel})
        field->hide();

    IdentityTypeModel *identityTypes = IdentityTypeModel::instance();
    ui->identityType->setModel(identityTypes);
    ui->identityType->setModelColumn(identityNameColumn);
    // Without identity types the combo box has no current row, so accepting or saving defaults
    // then leaves the identity type alone.
    if (identityTypes->rowCount() == 0) {
        ui->identity->setText(QStringLiteral("PIB/JMBG"));
        ui->identityType->hide();
    }

    qDebug().noquote() << objectName() << "Pronadjeno klijenata " << PublicSubjectRegisterClient::clients().size();
    // Clients are counted once, here: one created after the dialog is not offered. m_searchIcon is
    // created only on this path, and so are the connections that use it.
    if (!PublicSubjectRegisterClient::clients().isEmpty())
        buildRegisterSearch();

    QSettings settings(settingsFile, QSettings::IniFormat);
    // A missing setting counts as 2, and a number other than 2 selects typeId1. setSubject later
    // replaces this choice with one taken from the subject.
    if (settings.value(typeKey, 2).toInt() == 2)
        ui->typeId2->setChecked(true);
    else
        ui->typeId1->setChecked(true);
    selectStoredIdentityType(settings.value(identityTypeKey, 0).toInt());
}

SubjectEditForm::~SubjectEditForm()
{
    delete ui;
}

void SubjectEditForm::buildRegisterSearch()
{
    auto *action = new QAction(this);
    m_searchIcon = new ActiveIcon(this);
    m_searchIcon->setObjectName(QStringLiteral("searchIcon"));
    connect(m_searchIcon, &ActiveIcon::iconChanged, action, &QAction::setIcon);
    m_searchIcon->setIcon(QIcon(QStringLiteral(":/RES/Search.png")));
    action->setToolTip(QStringLiteral("Pretraga javnog registra"));

    auto *menu = new QMenu(this);
    const QList<PublicSubjectRegisterClient *> clients = PublicSubjectRegisterClient::clients();
    for (PublicSubjectRegisterClient *client : clients) {
        qDebug().noquote() << objectName() << client->objectName();
        QAction *entry = menu->addAction(client->objectName());
        // The menu entry belongs to the dialog's menu and can outlive the client, so the click
        // tests a guarded pointer. The number is read at the click; search refuses an empty one
        // before searchStarted, which leaves the icon as it was.
        QPointer<PublicSubjectRegisterClient> target(client);
        connect(entry, &QAction::triggered, this, [this, target] {
            if (target)
                target->search(ui->code->text());
        });
        // Bound to the dialog: an answer after the dialog is gone does nothing.
        connect(client, &PublicSubjectRegisterClient::searchStarted, m_searchIcon, &ActiveIcon::clock);
        connect(client, &PublicSubjectRegisterClient::searchCompleted, this,
                [this, target](QVariantMap result) { registerAnswered(target, result); });
    }
    connect(action, &QAction::triggered, menu, [menu] { menu->popup(QCursor::pos()); });
    ui->code->addAction(action, QLineEdit::TrailingPosition);
}

void SubjectEditForm::registerAnswered(PublicSubjectRegisterClient *client, const QVariantMap &result)
{
    const QString clientName = client ? client->objectName() : QString();
    // An empty map covers the failures alike: network error, unreadable answer and no company
    // found. The fields then keep what the user typed.
    if (result.isEmpty()) {
        m_searchIcon->error();
        qCritical().noquote() << clientName << "Nije pronađen subjekat sa traženim PIB-om";
        return;
    }
    qInfo().noquote() << clientName << "Pronađen subjekat" << result.value(QStringLiteral("name")).toString();
    ui->address->setPlainText(result.value(QStringLiteral("address")).toString());
    ui->name->setText(result.value(QStringLiteral("name")).toString());
    m_searchIcon->success();
}

void SubjectEditForm::selectStoredIdentityType(int id)
{
    // 0 means that nothing was stored, and the combo box keeps its row. Any other id is translated
    // into a row: with ids 3, 5 and 9 in rows 0 to 2, a stored 5 selects row 1. An id that the
    // model does not hold gives -1, which clears the selection.
    if (id == 0)
        return;
    IdentityTypeModel *model = IdentityTypeModel::instance();
    Record *type = model->rowsById.value(id, nullptr);
    ui->identityType->setCurrentIndex(type ? model->rows.indexOf(type) : -1);
}

void SubjectEditForm::setSubject(Subject *subject)
{
    m_subject = subject;
    displaySubject();
}

void SubjectEditForm::displaySubject()
{
    const QList<QPair<QLineEdit *, const char *>> fields{{ui->id, "id"},     {ui->code, "code"}, {ui->vat, "vat"},
                                                         {ui->name, "name"}, {ui->type, "type"}, {ui->status, "status"}};
    for (const auto &field : fields)
        field.first->setText(m_subject ? m_subject->value(QLatin1String(field.second)).toString() : QString());
    ui->address->setPlainText(m_subject ? m_subject->value(QStringLiteral("address")).toString() : QString());
    // With a subject, only a typeId of 1 selects typeId1, so 0 or 3 would show as typeId2. With no
    // subject, typeId1 is selected.
    if (m_subject && m_subject->typeId() != 1)
        ui->typeId2->setChecked(true);
    else
        ui->typeId1->setChecked(true);
}

void SubjectEditForm::showSyncFields()
{
    for (QWidget *field : std::initializer_list<QWidget *>{ui->phone, ui->email, ui->contact, ui->note, ui->phoneLabel,
                                                           ui->emailLabel, ui->contactLabel, ui->noteLabel, ui->typeIdGB})
        field->show();
    // These are hidden but still in use: displaySubject fills type and status, and accepting
    // writes them back, so their values survive.
    for (QWidget *field : std::initializer_list<QWidget *>{ui->type, ui->typeLabel, ui->status, ui->statusLabel})
        field->hide();
}

void SubjectEditForm::writeOrRemove(const QString &column, const QString &text)
{
    // An emptied field removes the column's value instead of storing empty text. m_subject is not
    // tested here; on_accept_clicked returns early when it is null.
    if (text.isEmpty())
        m_subject->removeValue(column);
    else
        m_subject->setValue(column, text);
}

void SubjectEditForm::on_accept_clicked()
{
    if (!m_subject) {
        qCritical().noquote() << objectName() << "Nije zadat subjekat za izmjenu";
        return;
    }
    // Whether the dialog is on screen yet or not: what showSyncFields decided.
    if (ui->contact->isVisibleTo(this)) {
        m_subject->setValue(QStringLiteral("contact"), ui->contact->text());
        m_subject->setValue(QStringLiteral("phone"), ui->phone->text());
        m_subject->setValue(QStringLiteral("email"), ui->email->text());
        m_subject->setValue(QStringLiteral("note"), ui->note->toPlainText());
    }
    const int identityRow = ui->identityType->currentIndex();
    // The row is tested before the model is asked. With none selected, type is null and the
    // subject's identity_type_id stays as it was.
    if (IdentityType *type = identityRow >= 0 ? IdentityTypeModel::instance()->at(identityRow) : nullptr)
        m_subject->setValue(QStringLiteral("identity_type_id"), type->id());
    m_subject->setValue(QStringLiteral("name"), ui->name->text());
    writeOrRemove(QStringLiteral("code"), ui->code->text());
    writeOrRemove(QStringLiteral("vat"), ui->vat->text());
    m_subject->setValue(QStringLiteral("type_id"), ui->typeId1->isChecked() ? 1 : 2);
    writeOrRemove(QStringLiteral("type"), ui->type->text());
    writeOrRemove(QStringLiteral("status"), ui->status->text());
    writeOrRemove(QStringLiteral("address"), ui->address->toPlainText());
    // Comes last, so code that reacts to the accepted signal finds the subject already updated.
    // The early return above leaves the dialog open.
    accept();
}

void SubjectEditForm::on_saveDefault_clicked()
{
    QSettings settings(settingsFile, QSettings::IniFormat);
    // Uses the same 1 and 2 that the constructor reads back for the next dialog. With no identity
    // type selected, the id stored earlier stays in the file.
    settings.setValue(typeKey, ui->typeId2->isChecked() ? 2 : 1);
    const int identityRow = ui->identityType->currentIndex();
    if (IdentityType *type = identityRow >= 0 ? IdentityTypeModel::instance()->at(identityRow) : nullptr)
        settings.setValue(identityTypeKey, type->id());
}
