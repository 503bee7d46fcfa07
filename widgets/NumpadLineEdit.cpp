/*
 * Hands the current text to a modal keypad and takes the confirmed value back; showNumpad() blocks
 * until the keypad closes.
 */
#include "NumpadLineEdit.h"

#include "NumpadForm.h"
#include "WidgetKitResources.h"

#include <QAction>

NumpadLineEdit::NumpadLineEdit(QWidget *parent)
    : LineEdit(parent)
{
    WidgetKitResources::ensure();
    setTitle(QStringLiteral("Unesite vrijednost"));
    // After Enter the whole text is selected, so the next entry overwrites it.
    connect(this, &QLineEdit::returnPressed, this, &QLineEdit::selectAll);
    QAction *calculator = addAction(QIcon(QStringLiteral(":/RES/Calculator.png")), QLineEdit::TrailingPosition);
    connect(calculator, &QAction::triggered, this, &NumpadLineEdit::showNumpad);
    setAlignment(Qt::AlignRight);
}

bool NumpadLineEdit::event(QEvent *event)
{
    return LineEdit::event(event);
}

void NumpadLineEdit::showNumpad()
{
    if (isReadOnly())
        return;
    auto *numpad = new NumpadForm(nullptr);
    numpad->setWindowTitle(m_title);
    numpad->setNumber(text());
    numpad->setModal(true);
    numpad->exec();
    // A cancelled keypad leaves value empty, and the old text then stays.
    if (!numpad->value.isEmpty()) {
        setText(numpad->value);
        if (m_appendReturn)
            emit returnPressed();
    }
    delete numpad;
    // setText() does not raise this signal, so it is emitted here, also after a cancel.
    emit editingFinished();
}

// Whole numbers only: "2.5" gives 0, not 2.
int NumpadLineEdit::intValue()
{
    return text().toInt();
}

// Reads a decimal point, as the keypad delivers it; "2,5" gives 0.
double NumpadLineEdit::doubleValue()
{
    return text().toDouble();
}

void NumpadLineEdit::setTitle(QString title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged(title);
}

void NumpadLineEdit::setAppendReturn(bool appendReturn)
{
    if (m_appendReturn == appendReturn)
        return;
    m_appendReturn = appendReturn;
    emit appendReturnChanged(appendReturn);
}
