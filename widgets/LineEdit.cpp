/*
 * Turns typed values into text, reports focus changes as signals and filters key presses before
 * QLineEdit sees them. The keys gathered by addIgnoreKey() are looked up in event().
 */
#include "LineEdit.h"

#include <QDebug>
#include <QFocusEvent>
#include <QKeyEvent>

LineEdit::LineEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

void LineEdit::setDouble(double value)
{
    // Six significant digits at most: 2.50 becomes "2.5", 0.1234567 becomes "0.123457".
    setText(QString::number(value, 'g', 6));
}

void LineEdit::setInt(int value)
{
    setText(QString::number(value));
}

void LineEdit::setVariant(QVariant value)
{
    setText(value.toString());
}

void LineEdit::setBool(bool value)
{
    setText(value ? QStringLiteral("true") : QStringLiteral("false"));
}

void LineEdit::addIgnoreKey(Qt::Key key)
{
    if (!m_ignoredKeys.contains(key))
        m_ignoredKeys.append(key);
}

bool LineEdit::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The key code alone is compared, so a listed key is passed on with Shift or Ctrl held
        // too.
        if (m_ignoredKeys.contains(Qt::Key(key->key()))) {
            qDebug() << "LineEdit event ignored " << key->text();
            // Unhandled: Qt hands the key press to the parent widget.
            event->ignore();
            return false;
        }
    }
    return QLineEdit::event(event);
}

void LineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    emit focusIn();
    if (event->reason() == Qt::MouseFocusReason)
        emit mouseFocusIn();
    // Comes after the signals, so text set by a directly connected slot is selected as well.
    selectAll();
}

void LineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    emit focusOut();
}
