#pragma once

#include <QMenu>

// The access-control menu of the main window: the card holder screen and
// the reports by location, each opened anew on every trigger.
class AccessControlMenu : public QMenu
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit AccessControlMenu(QWidget *parent = nullptr);

public slots:
    void menuAdministration();
    void menuSumByLocation();
};
