#pragma once

#include "Interfaces.h"

#include <QMenu>

// Log in and out, start and end shifts, see the shift's users, leave the
// program; with a one-button tool bar that pops up the same entries.
class UserMenu : public QMenu, public ToolBarInterface
{
    Q_OBJECT
    Q_INTERFACES(ToolBarInterface)

public:
    explicit UserMenu(QWidget *parent = nullptr);

    QToolBar *createToolBar() override;

signals:
    void exitRequest();

public slots:
    void on_actionSmjena_triggered();
    void on_actionKorisnici_u_smjeni_triggered();
    void on_actionKraj_smjene_triggered();
    void on_actionPrijava_korisnika_triggered();
    void on_actionOdjava_korisnika_triggered();
    // The user administration, for administrators.
    void on_actionPodesavanja_triggered();

private:
    // Runs a login dialog; the id of who logged in, or 0.
    static int login(const QString &cancelText = QString());
    // The user who logged in takes over the current shift.
    static void takeOver(int userId);
    // A shift the table refused, in a box for the user who asked.
    static void tell(const QString &text);
};
