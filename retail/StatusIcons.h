#pragma once

#include <QObject>

class ActiveIcon;
class Document;
class QAction;
class QTabWidget;
class QWidget;

// The sales screen's status lamps: each one carries the icon of a tab or
// of a line-edit action and shows there what the document's last check
// found (success, error or nothing).
class StatusIcons : public QObject
{
    Q_OBJECT

public:
    enum Lamp { Basket, Payment, Note, Installment, Customer, Contact, Subjects, Delivery, BarcodeSearch, CodeSearch };

    StatusIcons(QTabWidget *tabs, QObject *parent);

    // For reading and wiring; states are set through show(), which
    // remembers what each lamp shows.
    ActiveIcon *lamp(Lamp which) const { return m_lamps[which]; }
    // The tab of this page follows the lamp. The page's tab is looked up at
    // every change, so a page that is out of the tabs keeps no icon.
    void driveTab(Lamp which, QWidget *page);
    void driveAction(Lamp which, QAction *action);

    // A state on one lamp: 1 success, -1 error, anything else nothing. A
    // lamp that shows that state already is left alone: every icon change
    // lays the tab bar out again and repaints the whole sales page, and the
    // states are shown anew after every scan.
    void show(Lamp which, int state);

public slots:
    // The seven states of the document's last check on their lamps.
    void showStates(const Document *document);

private:
    QTabWidget *m_tabs;
    ActiveIcon *m_lamps[CodeSearch + 1];
    int m_states[CodeSearch + 1];
};
