#pragma once

#include <QWizardPage>

class QComboBox;
class QLineEdit;

// Serbian installation: the sales data controller's address and the PIN
// of the smart card in it.
class FiscalPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit FiscalPage(QWidget *parent = nullptr);

    void initializePage() override;
    bool validatePage() override;
    int nextId() const override;

    // The sales data controller on this computer.
    static const char *const localController;

    QComboBox *url;
    QLineEdit *pin;
};
