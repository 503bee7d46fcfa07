#include "Cashier.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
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

bool Cashier::eventFilter(QObject *watched, QEvent *event)
{
    auto *dialog = qobject_cast<QDialog *>(watched);
    if (!dialog || event->type() != QEvent::Show || !dialog->isWindow())
        return false;
    if (auto *box = qobject_cast<QMessageBox *>(dialog))
        m_texts.insert(box->objectName(), box->text());
    QPointer<QDialog> target(dialog);
    QTimer::singleShot(0, this, [this, target] {
        if (!target || !target->isVisible())
            return;
        if (m_steps.isEmpty() || !(target->objectName() == m_steps.first().first
                                   || target->inherits(qPrintable(m_steps.first().first)))) {
            qWarning() << "unexpected dialog" << target->objectName() << target->metaObject()->className();
            m_unexpected << QString::fromLatin1(target->metaObject()->className()) + QLatin1Char(' ')
                    + target->objectName();
            target->reject();
            return;
        }
        m_steps.takeFirst().second(target);
    });
    return false;
}
