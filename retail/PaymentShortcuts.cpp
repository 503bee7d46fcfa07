/*
 * Puts the payment keys on the paid field and carries out what the screen's payment slots ask of
 * the payments form. The actions made by create() call the screen's slots, not this class. The
 * methods here show the payments tab first and then choose a kind or pay; the screen must outlive
 * this helper.
 */
#include "PaymentShortcuts.h"

#include "ActionLineEdit.h"
#include "PaymentsForm.h"
#include "Retail.h"
#include "RetailForm.h"

#include <QAction>
#include <QTabWidget>

PaymentShortcuts::PaymentShortcuts(Retail &screen)
    : m_screen(screen)
{
}

RetailForm *PaymentShortcuts::form() const
{
    return m_screen.form();
}

// Needs the form's paid field to exist. Call it once, since a second set of actions with the same
// keys would make the shortcuts ambiguous.
void PaymentShortcuts::create()
{
    struct Shortcut {
        const char *text;
        const char *icon;
        Qt::Key key;
        void (Retail::*slot)();
    };
    const Shortcut shortcuts[] = {{"[F8]\nGotovina", ":/RES/Money.png", Qt::Key_F8, &Retail::payCash},
                                  {"[F7]\nVirman", ":/RES/Stamp.png", Qt::Key_F7, &Retail::setVirman},
                                  {"[F6]\nKartica", ":/RES/Visa.png", Qt::Key_F6, &Retail::setDebit}};
    for (const Shortcut &s : shortcuts) {
        auto *action = new QAction(QIcon(QLatin1String(s.icon)), QString::fromUtf8(s.text), &m_screen);
        action->setShortcut(s.key);
        QObject::connect(action, &QAction::triggered, &m_screen, s.slot);
        // An action's shortcut works only once the action is added to a widget; this also shows
        // its icon in the field.
        form()->payed->addAction(action, QLineEdit::TrailingPosition);
    }
}

// By its page: the payments tab is not at position 1 when a type left it out.
void PaymentShortcuts::showPaymentTab()
{
    form()->documentTab->setCurrentWidget(form()->paymentPage);
}

void PaymentShortcuts::payCash()
{
    // The mended path: a closed document takes no payment from F8 or F9.
    if (m_screen.refuseClosed(QStringLiteral("payCash")))
        return;
    showPaymentTab();
    form()->paymentsForm->payDefaultCash();
}

// The kind is chosen before focusEntry(), which reads the new kind to decide between the reference
// and the amount field.
void PaymentShortcuts::setCash()
{
    showPaymentTab();
    form()->paymentsForm->setFirstCash();
    form()->paymentsForm->focusEntry();
}

void PaymentShortcuts::setVirman()
{
    showPaymentTab();
    form()->paymentsForm->setFirstVirman();
    form()->paymentsForm->focusEntry();
}

void PaymentShortcuts::setDebit()
{
    showPaymentTab();
    form()->paymentsForm->setFirstDebit();
    form()->paymentsForm->focusEntry();
}
