#pragma once

#include <QStringList>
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

    // The names of a comma list of scenarios that have no script for the
    // current database type (an empty name counts as missing).
    static QStringList missingScripts(const QString &names);

    QComboBox *scenario;
};
