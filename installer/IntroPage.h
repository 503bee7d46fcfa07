#pragma once

#include <QWizardPage>

class QLabel;
class QRadioButton;

// First page of the installer: the kind of installation.
class IntroPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit IntroPage(QWidget *parent = nullptr);

    bool validatePage() override;
    int nextId() const override;

    QRadioButton *serbian;
    QRadioButton *montenegrin;
    QRadioButton *bosnian;
    QRadioButton *local;

private:
    QLabel *m_label;
};
