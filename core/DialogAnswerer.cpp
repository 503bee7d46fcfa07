/*
 * Answers dialogs without a user, from a list prepared beforehand. The event filter on the
 * application sees each dialog window being shown and schedules apply(), which takes the first
 * answer that fits the dialog's object name and clicks a button or ends the dialog with a result
 * code. Each answer serves one dialog, and the names of handled dialogs collect in m_answered.
 * Answers must be queued before the dialog's event loop gets to run apply().
 */
#include "DialogAnswerer.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QCoreApplication>
#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QMessageBox>
#include <QMetaEnum>
#include <QPointer>
#include <QTimer>

DialogAnswerer *DialogAnswerer::instance()
{
    // The filter is installed only by the call that creates the object, so the first call must
    // come after the application object exists.
    static DialogAnswerer *answerer = nullptr;
    if (!answerer) {
        // The core application: a console run has no QApplication, and
        // treating it as one is undefined.
        QCoreApplication *app = QCoreApplication::instance();
        answerer = new DialogAnswerer(app);
        if (app)
            app->installEventFilter(answerer);
    }
    return answerer;
}

DialogAnswerer::DialogAnswerer(QObject *parent)
    : QObject(parent)
{
}

void DialogAnswerer::answer(const QString &dialogName, const QString &button)
{
    // The -1 marks an answer by button: apply() takes a result of 0 or more as a code for done().
    m_answers.append({dialogName, button, -1});
}

void DialogAnswerer::answerResult(const QString &dialogName, int result)
{
    m_answers.append({dialogName, QString(), result});
}

void DialogAnswerer::setRejectUnanswered(bool reject)
{
    m_rejectUnanswered = reject;
}

bool DialogAnswerer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && qobject_cast<QDialog *>(widget)) {
            // The dialog may be deleted before the timer fires; the QPointer is null then and the
            // lambda does nothing.
            QPointer<QWidget> dialog(widget);
            // Answer once the dialog's own event loop is running.
            QTimer::singleShot(0, this, [this, dialog] {
                if (dialog && dialog->isVisible())
                    apply(dialog);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

static QAbstractButton *findButton(QWidget *dialog, const QString &name)
{
    // Message boxes and button boxes share the standard button values.
    const QMetaObject &mo = QDialogButtonBox::staticMetaObject;
    const QMetaEnum e = mo.enumerator(mo.indexOfEnumerator("StandardButtons"));
    bool ok = false;
    // A key such as "Ok" or "Cancel" finds the standard button whatever its translated text. A
    // name that is no key leaves ok false, and the search goes on by object name and text.
    const int value = e.keyToValue(name.toLatin1().constData(), &ok);
    if (ok) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            if (QAbstractButton *b = box->button(QMessageBox::StandardButton(value)))
                return b;
        }
        const auto boxes = dialog->findChildren<QDialogButtonBox *>();
        for (QDialogButtonBox *box : boxes) {
            if (QAbstractButton *b = box->button(QDialogButtonBox::StandardButton(value)))
                return b;
        }
    }
    const auto buttons = dialog->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : buttons) {
        // The last comparison ignores the shortcut mark: "Print" also finds a button with the text
        // "&Print".
        if (b->objectName() == name || b->text() == name || b->text().remove('&') == name)
            return b;
    }
    return nullptr;
}

void DialogAnswerer::apply(QWidget *widget)
{
    auto *dialog = qobject_cast<QDialog *>(widget);
    if (!dialog)
        return;
    for (int i = 0; i < m_answers.size(); ++i) {
        // A copy, since the entry is removed from the list before the answer is used.
        const Answer a = m_answers.at(i);
        // An answer with an empty name fits any dialog. Queued ahead of a named one, it is used up
        // by whichever dialog comes first.
        if (!a.dialogName.isEmpty() && a.dialogName != dialog->objectName())
            continue;
        // Removed before the click or done(), whose slots may open another dialog that must not
        // meet the same answer again.
        m_answers.removeAt(i);
        m_answered.append(dialog->objectName());
        if (a.result >= 0) {
            dialog->done(a.result);
            return;
        }
        if (QAbstractButton *b = findButton(dialog, a.button)) {
            b->click();
            return;
        }
        qWarning() << "DialogAnswerer" << dialog->objectName() << "has no button" << a.button;
        dialog->reject();
        return;
    }
    // Without this setting a dialog that has no answer stays open for the user.
    if (m_rejectUnanswered) {
        qWarning() << "DialogAnswerer: rejecting unattended dialog" << dialog->objectName() << dialog->windowTitle();
        m_answered.append(dialog->objectName());
        dialog->reject();
    }
}
