/*
 * Keeps one lamp per Lamp value and repeats its icon on a tab or an action. showStates() passes a
 * document's check results to show(), which turns a changed state into a call on the lamp. The
 * lamp's iconChanged signal then carries the new icon to whatever driveTab() or driveAction()
 * connected.
 */
#include "StatusIcons.h"

#include "ActiveIcon.h"
#include "Document.h"

#include <QAction>
#include <QPointer>
#include <QTabWidget>

StatusIcons::StatusIcons(QTabWidget *tabs, QObject *parent)
    : QObject(parent)
    , m_tabs(tabs)
{
    // In the order of Lamp, because i picks both the picture and the lamp; a new Lamp value needs
    // its picture at the same position.
    const char *const bases[] = {":/RES/Basket.png", ":/RES/Wallet.png", ":/RES/Note.png",     ":/RES/Plan.png",
                                 ":/RES/Admin.png",  ":/RES/id_card.png", ":/RES/Admin.png",   ":/RES/Delivery.png",
                                 ":/RES/barcode.png", ":/RES/pallet.png"};
    for (int i = 0; i <= CodeSearch; ++i) {
        m_lamps[i] = new ActiveIcon(this);
        m_lamps[i]->setIcon(QIcon(QLatin1String(bases[i])));
        m_states[i] = 0;
    }
}

void StatusIcons::driveTab(Lamp which, QWidget *page)
{
    // The lambda may run after the tab widget is deleted; guarded pointers then read as null.
    QPointer<QTabWidget> tabs = m_tabs;
    QPointer<QWidget> shown = page;
    auto apply = [tabs, shown](const QIcon &icon) {
        if (!tabs || !shown)
            return;
        const int index = tabs->indexOf(shown);
        if (index >= 0)
            tabs->setTabIcon(index, icon);
    };
    connect(m_lamps[which], &ActiveIcon::iconChanged, page, apply);
    apply(m_lamps[which]->icon());
}

void StatusIcons::driveAction(Lamp which, QAction *action)
{
    connect(m_lamps[which], &ActiveIcon::iconChanged, action, &QAction::setIcon);
    action->setIcon(m_lamps[which]->icon());
}

void StatusIcons::showStates(const Document *document)
{
    if (!document)
        return;
    show(Basket, document->itemsState());
    show(Payment, document->paymentsState());
    show(Note, document->textState());
    show(Installment, document->installmentsState());
    show(Customer, document->customerState());
    show(Contact, document->contactState());
    show(Delivery, document->deliveryState());
    const int customer = document->customerState();
    const int contact = document->contactState();
    // An error outweighs a success: customer 1 with contact -1 gives -1, customer 1 with contact 0
    // gives 1.
    show(Subjects, customer == -1 || contact == -1 ? -1 : (customer == 1 || contact == 1 ? 1 : 0));
}

void StatusIcons::show(Lamp which, int state)
{
    // Folded before the comparison, so a 2 after a 0 counts as no change.
    if (state != 1 && state != -1)
        state = 0;
    if (m_states[which] == state)
        return;
    m_states[which] = state;
    ActiveIcon *lamp = m_lamps[which];
    if (state == 1)
        lamp->success();
    else if (state == -1)
        lamp->error();
    else
        lamp->clear();
}
