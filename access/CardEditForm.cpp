/*
 * Ties the fields of the dialog to one row of the shared card model through a data widget mapper.
 * setCard moves the mapper to the card's row, which fills the fields; edits then go back to the
 * model as a field loses focus, and all together on save. Picking a holder from the completer's
 * list also sets the card's subject directly, past the mapper. Saving submits the fields first and
 * stores the card second, and the dialog is accepted only when both succeed.
 */
#include "CardEditForm.h"

#include "Card.h"
#include "CardModel.h"
#include "ModelComboBox.h"
#include "SubjectModel.h"

#include <QCompleter>
#include <QDataWidgetMapper>
#include <QDateTimeEdit>
#include <QDebug>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QToolButton>
#include <QVBoxLayout>

CardEditForm::CardEditForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CardEditForm"));
    resize(450, 300);
    setMinimumSize(450, 300);
    setWindowTitle(tr("Form"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    auto *form = new QFormLayout;
    outer->addLayout(form);

    const auto row = [this, form](const char *labelName, const QString &text, QWidget *field, const char *fieldName) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(labelName));
        field->setObjectName(QString::fromLatin1(fieldName));
        form->addRow(label, field);
    };
    m_type = new QLineEdit(this);
    m_code = new QLineEdit(this);
    m_vendor = new ModelComboBox(this);
    m_subject = new ModelComboBox(this);
    // Has to come before setCompleter below: a combo box that is not editable takes no completer
    // and has no lineEdit(), which setCard uses.
    m_subject->setEditable(true);
    m_name = new QLineEdit(this);
    m_validFrom = new QDateTimeEdit(this);
    m_validUntil = new QDateTimeEdit(this);
    for (QDateTimeEdit *edit : {m_validFrom, m_validUntil}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("d.M.yyyy. HH:mm"));
    }
    row("label_5", tr("Vrsta"), m_type, "type");
    row("label_6", tr("Kod"), m_code, "code");
    row("label_4", tr("Izdavalac"), m_vendor, "vendor");
    row("label_7", tr("Vlasnik"), m_subject, "subject");
    row("label_3", tr("Naziv"), m_name, "name");
    row("label", tr("Važi od"), m_validFrom, "validFrom");
    row("label_2", tr("Važi do"), m_validUntil, "validUntil");

    auto *buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    const auto button = [this, buttons](const char *name, const QString &text, const char *icon) {
        auto *tool = new QToolButton(this);
        tool->setObjectName(QString::fromLatin1(name));
        tool->setText(text);
        tool->setIcon(QIcon(QString::fromLatin1(icon)));
        tool->setIconSize(QSize(32, 32));
        tool->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tool->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
        buttons->addWidget(tool);
        return tool;
    };
    m_cancel = button("cancel", tr("Odustani"), ":/RES/Cancel.png");
    m_save = button("save", tr("Sačuvaj"), ":/RES/Save.png");
    setTabOrder(m_name, m_save);
    setTabOrder(m_save, m_validFrom);
    setTabOrder(m_validFrom, m_validUntil);
    setTabOrder(m_validUntil, m_type);
    setTabOrder(m_type, m_code);
    setTabOrder(m_code, m_vendor);
    setTabOrder(m_vendor, m_cancel);
    connect(m_cancel, &QToolButton::clicked, this, &CardEditForm::on_cancel_clicked);
    connect(m_save, &QToolButton::clicked, this, &CardEditForm::on_save_clicked);

    m_subjects = SubjectModel::instance();
    m_vendors = new QSortFilterProxyModel(this);
    m_vendors->setSourceModel(m_subjects);
    // The issuer list is the subject model cut down to rows whose column 2 contains "vendor" in
    // any letter case. A row number in this proxy is therefore not a row number in m_subjects.
    m_vendors->setFilterKeyColumn(2);
    m_vendors->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_vendors->setFilterFixedString(QStringLiteral("vendor"));
    m_vendor->setModel(m_vendors);
    m_vendor->setModelColumn(1);
    m_subject->setModel(m_subjects);
    m_subject->setModelColumn(1);

    // Matches anywhere in the text and in any letter case, so typing "mar" also offers "Tamara".
    m_completer = new QCompleter(m_subjects, this);
    m_completer->setCompletionColumn(1);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setFilterMode(Qt::MatchContains);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_subject->setCompleter(m_completer);
    connect(m_completer, QOverload<const QModelIndex &>::of(&QCompleter::activated), this,
            &CardEditForm::subjectActivated);

    m_cards = CardModel::instance();
    // The numbers are card model columns. Columns 4 and 5 go through the combo boxes' currentId
    // property, so the mapper exchanges ids there and not the displayed text.
    m_mapper = new QDataWidgetMapper(this);
    m_mapper->setModel(m_cards);
    m_mapper->addMapping(m_name, 1);
    m_mapper->addMapping(m_type, 2);
    m_mapper->addMapping(m_code, 3);
    m_mapper->addMapping(m_vendor, 4, "currentId");
    m_mapper->addMapping(m_subject, 5, "currentId");
    m_mapper->addMapping(m_validFrom, 6);
    m_mapper->addMapping(m_validUntil, 7);
}

CardEditForm::~CardEditForm() = default;

void CardEditForm::setCard(Card *card)
{
    m_card = card;
    if (!card) {
        m_mapper->setCurrentIndex(-1);
        return;
    }
    // indexOf gives -1 for a card the model does not hold; the validity check below is there for
    // that case.
    const int row = m_cards->rows.indexOf(card);
    const QModelIndex index = m_cards->index(row, 0);
    if (!index.isValid()) {
        qCritical() << objectName() << "Invalid index for card" << card->name();
        return;
    }
    qDebug() << objectName() << "Selectinng mapper index" << index;
    m_mapper->setCurrentModelIndex(index);
    // A vendor id of 0 means no issuer. The combo box then stands on its first row, and save
    // submits whatever id it reports there.
    if (card->vendorId() == 0)
        m_vendor->setCurrentIndex(0);
    // With a holder known the name is the likely edit, otherwise the holder is. Selecting comes
    // after the mapper has filled the fields, because setting a text clears the selection.
    if (card->subjectId() != 0) {
        m_name->selectAll();
        m_name->setFocus();
    } else {
        m_subject->lineEdit()->selectAll();
        m_subject->setFocus();
    }
}

void CardEditForm::subjectActivated(QModelIndex index)
{
    // The completer hands over an index of its own filtered list. Its third match may be row 40 of
    // the subjects, so the index is mapped back before the row is used.
    const auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model());
    const QModelIndex source = proxy ? proxy->mapToSource(index) : index;
    const int row = source.row();
    Subject *subject = m_subjects->at(row);
    if (!m_card)
        return;
    if (subject) {
        const int id = static_cast<Record *>(subject)->id();
        qDebug() << objectName() << "Selected subject" << id;
        m_card->setSubjectId(id);
    } else {
        m_card->setSubjectId(0);
        qWarning() << objectName() << "Error subjectActivated" << index;
    }
}

void CardEditForm::vendorActivated(int index)
{
    qDebug() << objectName() << "Vendor activated " << index << m_vendors->index(index, 0).data();
}

void CardEditForm::on_save_clicked()
{
    // Three things stop a save: no card, a mapper that stands on no row, or a field the model
    // refuses. The dialog then stays open with the input in place.
    if (!m_card || m_mapper->currentIndex() < 0 || !m_mapper->submit()) {
        qCritical() << objectName() << "Greska postavljanja vrijednosti sa forme";
        return;
    }
    // Stores the card itself, so the fields must have been submitted to it before.
    if (!m_card->dbSave()) {
        qCritical() << objectName() << "Greska cuvanja kartice";
        return;
    }
    qDebug() << objectName() << "Sacuvane izmjene na kartici";
    accept();
}

void CardEditForm::on_cancel_clicked()
{
    reject();
}
