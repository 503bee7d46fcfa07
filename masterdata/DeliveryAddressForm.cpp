/*
 * Extends the address panel with a date field and a type list, and separates what is shown from
 * what is held. The setters fill the fields, save takes the chosen type into m_deliveryType, and
 * revert puts the held type, address and date back. The held type is observed for as long as the
 * panel keeps it, and the one who removes the last observer deletes the row.
 */
#include "DeliveryAddressForm.h"

#include "DeliveryType.h"
#include "DeliveryTypeModel.h"
#include "TimeSource.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>

DeliveryAddressForm::DeliveryAddressForm(QWidget *parent)
    : AddressForm(1, parent)
{
    setObjectName(QStringLiteral("DeliveryAddressForm"));
    setWindowTitle(QStringLiteral("Isporuka"));

    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("deliveryDate"));
    m_date->setCalendarPopup(true);
    m_date->setDate(TimeSource::now().date());
    m_date->setCurrentSection(QDateTimeEdit::DaySection);
    m_grid->addWidget(m_date, 0, 0);

    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("deliveryType"));
    m_type->setModel(DeliveryTypeModel::instance());
    // Column 1 of the model is the name.
    m_type->setModelColumn(1);
    m_grid->addWidget(m_type, 0, 1);

    m_date->setFocus();
    // With the text selected, typing replaces the date at once.
    if (QLineEdit *text = m_date->findChild<QLineEdit *>())
        text->selectAll();

    if (ResponsiveWidget::responsiveMode())
        responsive();
}

DeliveryAddressForm::~DeliveryAddressForm()
{
    holdType(nullptr);
}

QDate DeliveryAddressForm::deliveryDate() const
{
    return m_date->date();
}

// The early return matters: releasing and retaking the same type could drop its count to 0 and
// delete it while still in use. The old row is deleted only when no other observer is left.
void DeliveryAddressForm::holdType(DeliveryType *type)
{
    if (type == m_deliveryType)
        return;
    DeliveryType *gone = m_deliveryType;
    m_deliveryType = type;
    if (type)
        type->addObserver(this);
    if (gone) {
        gone->removeObserver(this);
        if (gone->observerCount() == 0)
            delete gone;
    }
}

// Moves the selection only; the held type changes at save. A type that is not in the model gives
// index -1, which clears the selection.
void DeliveryAddressForm::setDeliveryType(DeliveryType *type)
{
    if (!type)
        return;
    DeliveryTypeModel *model = DeliveryTypeModel::instance();
    m_type->setCurrentIndex(model->rows.indexOf(type));
}

void DeliveryAddressForm::setDeliveryDate(QDate date)
{
    // Kept as given, even when invalid, while the field falls back to today.
    m_deliveryDate = date;
    m_date->setDate(date.isValid() ? date : TimeSource::now().date());
}

void DeliveryAddressForm::on_save_clicked()
{
    if (refuseReadOnly("on_save_clicked"))
        return;
    // Taken before the base class saves, so anything that save sets off already finds the new
    // type.
    holdType(DeliveryTypeModel::instance()->at(m_type->currentIndex()));
    AddressForm::on_save_clicked();
}

void DeliveryAddressForm::on_remove_clicked()
{
    if (refuseReadOnly("on_remove_clicked"))
        return;
    // m_deliveryDate stays, so a later revert can still bring back the date last handed in.
    holdType(nullptr);
    m_date->setDate(TimeSource::now().date());
    AddressForm::on_remove_clicked();
}

void DeliveryAddressForm::on_revert_clicked()
{
    if (m_deliveryType)
        setDeliveryType(m_deliveryType);
    setAddress(address());
    setDeliveryDate(m_deliveryDate);
}

void DeliveryAddressForm::responsive()
{
    for (QToolButton *button : {m_cancel, m_remove, m_revert, m_save})
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
}
