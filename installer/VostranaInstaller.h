#pragma once

#include <QJsonObject>
#include <QWizard>

// The first-run wizard: asks for the kind of installation and runs the
// chosen scenario script, which writes the installation's components.
class VostranaInstaller : public QWizard
{
    Q_OBJECT

public:
    enum PageId { Intro = 0, Login = 1, Offline = 2, OnlineSelect = 3, PrinterConfig = 4, Fiscal = 5 };

    explicit VostranaInstaller(QWidget *parent = nullptr);

    // Selection data of the central server's login answer, shared by the online pages.
    QJsonObject serverData;

public slots:
    void install();
};
