#pragma once

#include <QDialog>

class Card;

namespace Ui {
class ReadCardForm;
}

// Asks the user to present a card: shows a monitor of the last registered
// card reader and closes as accepted as soon as a card enters its field.
// The caller runs it modally and then reads `card`.
class ReadCardForm : public QDialog
{
    Q_OBJECT

public:
    explicit ReadCardForm(QWidget *parent = nullptr);
    ~ReadCardForm() override;

    // The card that closed the dialog; null until then.
    Card *card = nullptr;

private:
    Ui::ReadCardForm *ui;
};
