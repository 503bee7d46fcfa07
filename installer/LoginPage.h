#pragma once

#include <QWizardPage>

class QComboBox;
class QLabel;
class QLineEdit;

// Online installation: logs in to the central server and fetches what the
// user may install (companies, their stores and the stores' devices).
class LoginPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit LoginPage(QWidget *parent = nullptr);

    bool validatePage() override;
    int nextId() const override;

    // Appended to the chosen server's base address.
    static const char *const syncPath;

    QComboBox *server;
    QLineEdit *user;
    QLineEdit *password;
    QLabel *status;
};
