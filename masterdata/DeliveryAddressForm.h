#pragma once

#include "AddressForm.h"
#include "ResponsiveWidget.h"

#include <QDate>

class DeliveryType;
class QDateEdit;

// The delivery panel of the sales screen: an address panel with the
// delivery date and the delivery type above it. The host hands it the
// current document's address, type and date and, on accept, takes the
// address, the held type and the date shown back into the document.
class DeliveryAddressForm : public AddressForm, public ResponsiveWidget
{
    Q_OBJECT

public:
    explicit DeliveryAddressForm(QWidget *parent = nullptr);
    ~DeliveryAddressForm() override;

    // The type taken at this panel's last save; none before.
    DeliveryType *deliveryType() const { return m_deliveryType; }
    // The date the date field shows.
    QDate deliveryDate() const;
    // The date last handed in, kept for revert (may be invalid).
    QDate heldDeliveryDate() const { return m_deliveryDate; }

public slots:
    void setDeliveryType(DeliveryType *type);
    void setDeliveryDate(QDate date);
    void on_save_clicked() override;
    void on_remove_clicked() override;
    void on_revert_clicked() override;
    void responsive() override;

private:
    // The held type is kept as one of the row's holders, so a merge of the
    // delivery types cannot free it under the panel.
    void holdType(DeliveryType *type);

    QDateEdit *m_date = nullptr;
    QComboBox *m_type = nullptr;
    DeliveryType *m_deliveryType = nullptr;
    QDate m_deliveryDate;
};
