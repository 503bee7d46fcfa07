/*
 * Answers the dialogs of a point-of-sale program under test in place of a person. An event filter
 * on the application notices each dialog window as it is shown, and the first queued step handles
 * it if its name or class fits; otherwise the dialog is noted as unexpected and rejected. Steps
 * therefore have to be queued before the action that opens their dialogs. The review helpers build
 * on this: they open the sales review from the menu, select one document, run a slot on it and
 * return the text of the message that follows.
 */
#include "Cashier.h"

#include "Document.h"
#include "DocumentSearchForm.h"
#include "Object.h"
#include "OpenDocumentModel.h"
#include "PosCore.h"
#include "Retail.h"
#include "RetailForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QtTest>

Cashier::Cashier()
{
    qApp->installEventFilter(this);
}

Cashier::~Cashier()
{
    qApp->removeEventFilter(this);
}

// Clicks the first button whose object name or exact text fits. QFAIL records the failure but
// returns only from here, so the caller runs on.
void Cashier::press(QWidget *dialog, const char *button)
{
    for (QAbstractButton *candidate : dialog->findChildren<QAbstractButton *>()) {
        if (candidate->objectName() == QLatin1String(button) || candidate->text() == QLatin1String(button)) {
            candidate->click();
            return;
        }
    }
    QFAIL(button);
}

QAction *Cashier::action(QObject *menuComponent, const QString &text)
{
    auto *menu = qobject_cast<QMenu *>(menuComponent);
    if (!menu)
        return nullptr;
    for (QAction *candidate : menu->actions()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

// The row found in the model is used as the table's row, so both must list documents in the same
// order. True means the screen really holds the document afterwards.
bool Cashier::pickOpenDocument(Retail *screen, int id)
{
    OpenDocumentModel *open = PosCore::instance() ? PosCore::instance()->openDocumentModel() : nullptr;
    for (int row = 0; open && row < open->rowCount(); ++row) {
        if (open->at(row) && open->at(row)->id() == id) {
            screen->form()->documentTable->selectRow(row);
            screen->on_selectDocument_clicked();
            return screen->document() && screen->document()->id() == id;
        }
    }
    return false;
}

QString Cashier::fiscalizeFromReview(int id, const std::function<void(const std::function<void()> &)> &around)
{
    return fromReview(id, "on_printReceipt_clicked", around);
}

QString Cashier::confirmedFromReview(int id, const char *slot)
{
    return fromReview(id, slot, [](const std::function<void()> &press) {
        // The action's own message comes after its confirmation, or alone;
        // its text is the review's cashier's to keep.
        Cashier confirming;
        // The review's own cashier sees these dialogs too. This one was installed later, so Qt
        // calls its filter first and its step closes the box; the other then finds it hidden and
        // leaves its own step queued.
        for (int step = 0; step < 2; ++step) {
            confirming.then("QMessageBox", [](QDialog *dialog) {
                auto *box = static_cast<QMessageBox *>(dialog);
                if (box->objectName() == QLatin1String("documentChangeBox"))
                    box->button(QMessageBox::Yes)->click();
                else
                    box->accept();
            });
        }
        press();
    });
}

// Returns the message text, or "no review", "no document search" or "not listed" when it stops
// earlier. Without expect, one step accepts the message; around decides when the slot is pressed.
QString Cashier::fromReview(int id, const char *slot,
                            const std::function<void(const std::function<void()> &)> &around,
                            const std::function<void(Cashier &)> &expect)
{
    QAction *review = action(Object::findObject("/pos-menu"), "Pregled prodaje");
    if (!review)
        return QStringLiteral("no review");
    review->trigger();
    DocumentSearchForm *search = nullptr;
    QWidget *window = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->inherits("SalesForShiftForm") && top->isVisible()) {
            window = top;
            search = top->findChild<DocumentSearchForm *>("documentSearchForm");
        }
    }
    if (!search)
        return QStringLiteral("no document search");
    QTableView *view = search->tableView();
    view->clearSelection();
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        if (view->model()->index(row, 0).data().toInt() == id)
            view->selectionModel()->select(view->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QString told = QStringLiteral("not listed");
    // The slot runs only if the selection reads back as exactly this one id.
    if (search->selectedIds() == QList<int>{id}) {
        Cashier cashier;
        if (expect)
            expect(cashier);
        else
            cashier.then("documentSearchMessage", [](QDialog *box) { box->accept(); });
        // Called by name within one thread, the slot runs to its end, dialogs included, before the
        // text is read.
        const std::function<void()> press = [search, slot] { QMetaObject::invokeMethod(search, slot); };
        if (around)
            around(press);
        else
            press();
        told = cashier.boxText("documentSearchMessage");
    }
    // Gone before the next look, so that the menu opens it afresh.
    window->close();
    // Ordinary event processing at this loop level may leave a deferred deletion pending, so it is
    // delivered explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return told;
}

// Makes a step that returns at once and looks every 100 ms, so the dialog's event loop keeps
// running. After 20 seconds then is called even if ready() is still false.
Cashier::Step Cashier::leftUpUntil(const std::function<bool()> &ready, const std::function<void(QDialog *)> &then)
{
    return [ready, then](QDialog *dialog) {
        auto *look = new QTimer(dialog);
        QElapsedTimer waited;
        waited.start();
        connect(look, &QTimer::timeout, dialog, [ready, then, dialog, look, waited] {
            if (!ready() && waited.elapsed() < 20000)
                return;
            look->stop();
            then(dialog);
        });
        look->start(100);
    };
}

bool Cashier::eventFilter(QObject *watched, QEvent *event)
{
    auto *dialog = qobject_cast<QDialog *>(watched);
    if (!dialog || event->type() != QEvent::Show || !dialog->isWindow())
        return false;
    if (auto *box = qobject_cast<QMessageBox *>(dialog))
        m_texts.insert(box->objectName(), box->text());
    QPointer<QDialog> target(dialog);
    // Waits for the event loop, because closing the dialog inside its own show event would come
    // before its exec() loop runs. By then it may be deleted or hidden, hence the guarded pointer.
    QTimer::singleShot(0, this, [this, target] {
        if (!target || !target->isVisible())
            return;
        // Only the first step is compared, so order matters. A class name also fits subclasses.
        if (m_steps.isEmpty() || !(target->objectName() == m_steps.first().first
                                   || target->inherits(qPrintable(m_steps.first().first)))) {
            qWarning() << "unexpected dialog" << target->objectName() << target->metaObject()->className();
            m_unexpected << QString::fromLatin1(target->metaObject()->className()) + QLatin1Char(' ')
                    + target->objectName();
            // Rejecting keeps a modal dialog from blocking the test; the queued step stays for a
            // later one.
            target->reject();
            return;
        }
        // The step leaves the queue before it runs, so a dialog it opens meets the next step.
        m_steps.takeFirst().second(target);
    });
    return false;
}
