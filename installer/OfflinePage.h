#pragma once

#include <QWizardPage>

class QComboBox;

// Local installation: the scenario script to run, chosen or typed.
class OfflinePage : public QWizardPage
{
    Q_OBJECT

public:
    explicit OfflinePage(QWidget *parent = nullptr);

    bool validatePage() override;
    int nextId() const override;

    QComboBox *scenario;
};
