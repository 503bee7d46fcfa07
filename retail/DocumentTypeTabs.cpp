#include "DocumentTypeTabs.h"

#include "ActionLineEdit.h"
#include "ActiveIcon.h"
#include "Document.h"
#include "DocumentType.h"
#include "DocumentTypeModel.h"
#include "InstallmentGeneratorForm.h"
#include "NumpadLineEdit.h"
#include "PaymentsForm.h"
#include "Retail.h"
#include "RetailForm.h"
#include "StatusIcons.h"

#include <QAction>
#include <QDebug>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

DocumentTypeTabs::DocumentTypeTabs(Retail &screen, StatusIcons &icons)
    : m_screen(screen)
    , m_icons(icons)
{
}

RetailForm *DocumentTypeTabs::form() const
{
    return m_screen.form();
}

Document *DocumentTypeTabs::document() const
{
    return m_screen.document();
}

void DocumentTypeTabs::generateTypeMenu()
{
    delete form()->documentType->menu();
    auto *menu = new QMenu(form()->documentType);
    menu->setObjectName(QStringLiteral("documentTypeMenu"));
    DocumentTypeModel *types = DocumentTypeModel::instance();
    for (int row = 0; row < types->rowCount(); ++row) {
        DocumentType *type = types->at(row);
        if (!type || !(type->active() & 1))
            continue;
        const int id = type->id();
        QAction *action = menu->addAction(QIcon(QStringLiteral(":/RES/Invoice.png")), type->name());
        action->setData(id);
        QObject::connect(action, &QAction::triggered, &m_screen, [this, id] { changeDocumentType(id); });
    }
    form()->documentType->setMenu(menu);
    form()->documentType->setPopupMode(QToolButton::InstantPopup);
}

void DocumentTypeTabs::changeDocumentType(int id)
{
    if (!document() || m_screen.refuseClosed(QStringLiteral("changeDocumentType")))
        return;
    const DocumentType *type = DocumentTypeModel::instance()->type(id);
    // A type that carries an exemption and reaches the fiscal device is
    // refused as Ctrl+T is, on a till whose fiscalizer cannot carry one:
    // taken without it, the sale would keep the type's exemption wording in
    // its note while tax is charged.
    if (type && type->exempt() != 0
        && m_screen.refuseTaxExempt(QStringLiteral("vrsta dokumenta %1 nije odabrana").arg(type->name()), type))
        return;
    document()->setTypeId(id);
    // The type's exemption applies to the document and to every line, also
    // when the type is chosen again: that clears an exemption left on a
    // line where it is none of the type's.
    if (type) {
        qInfo().noquote() << m_screen.objectName() << "Dokument" << document()->id() << "promijenio vrstu u" << type->name();
        document()->setTaxExemptId(type->exempt());
    }
    // Saved at once, as every other change of the screen: a type chosen
    // and then lost with the program would be sold under the old one.
    m_screen.saveDocument();
}

void DocumentTypeTabs::nextTab()
{
    QTabWidget *tabs = form()->documentTab;
    if (tabs->count() > 0)
        tabs->setCurrentIndex((tabs->currentIndex() + 1) % tabs->count());
}

void DocumentTypeTabs::previousTab()
{
    QTabWidget *tabs = form()->documentTab;
    if (tabs->count() > 0)
        tabs->setCurrentIndex((tabs->currentIndex() + tabs->count() - 1) % tabs->count());
}

// The focus goes by the page shown, not by its position: positions move
// when a type hides the payments tab.
void DocumentTypeTabs::focusPage(int index)
{
    QWidget *page = form()->documentTab->widget(index);
    if (!page)
        return;
    if (page->isAncestorOf(form()->searchString)) {
        form()->searchString->setFocus(Qt::OtherFocusReason);
    } else if (page->isAncestorOf(form()->description)) {
        form()->description->setFocus(Qt::OtherFocusReason);
    } else if (page->isAncestorOf(form()->paymentsForm)) {
        // Not the kind list, the page's first control: the cashier types
        // the amount (or the card's reference) next.
        form()->paymentsForm->focusEntry();
    } else {
        page->setFocus(Qt::OtherFocusReason);
        // The first control of the page that takes the keyboard; the
        // page's scroll area and frames take none, nor a hidden or disabled
        // control.
        const auto takesKeys = [page](const QWidget *w) {
            return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page);
        };
        QWidget *next = page->nextInFocusChain();
        while (next && next != page && page->isAncestorOf(next) && !takesKeys(next))
            next = next->nextInFocusChain();
        if (next && next != page && page->isAncestorOf(next))
            next->setFocus(Qt::OtherFocusReason);
    }
}

// Payments and installments belong to the types that take them; the tabs
// that do not apply leave the tab bar, and come back at their own places.
void DocumentTypeTabs::repaintTabs(const DocumentType &type)
{
    QTabWidget *tabs = form()->documentTab;
    QWidget *payment = form()->paymentPage;
    QWidget *installment = form()->installmentPage;
    const bool pays = type.payment();
    const bool instals = pays && type.installment();
    if (!pays && tabs->indexOf(payment) >= 0) {
        qDebug() << m_screen.objectName() << "Uklonjen tab placanja za vrstu dokumenta" << type.name();
        tabs->removeTab(tabs->indexOf(payment));
    } else if (pays && tabs->indexOf(payment) < 0) {
        qDebug() << m_screen.objectName() << "Vracen tab placanja za vrstu dokumenta" << type.name();
        tabs->insertTab(1, payment, m_icons.lamp(StatusIcons::Payment)->icon(), payment->windowTitle());
        tabs->setTabToolTip(1, QStringLiteral("Plaćanja"));
    }
    if (!instals && tabs->indexOf(installment) >= 0) {
        qDebug() << m_screen.objectName() << "Uklonjen tab plana otplate za vrstu dokumenta" << type.name();
        tabs->removeTab(tabs->indexOf(installment));
    } else if (instals && tabs->indexOf(installment) < 0) {
        qDebug() << m_screen.objectName() << "Vracen tab plana otplate za vrstu dokumenta" << type.name();
        const int at = std::min(installmentTab, tabs->count());
        tabs->insertTab(at, installment, m_icons.lamp(StatusIcons::Installment)->icon(), installment->windowTitle());
        tabs->setTabToolTip(at, QStringLiteral("Plan otplate"));
    }
    form()->payed->setVisible(pays);
    // The compact layout keeps change and discount hidden for good.
    form()->change->setVisible(pays && !m_compact);
    form()->discount->setVisible(pays && !m_compact);
    form()->checkout->setVisible(type.sync() == 2);
}
