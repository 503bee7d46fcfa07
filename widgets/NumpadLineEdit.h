/*
 * Adds a keypad button to a line edit and exposes the keypad's title and its Enter behaviour as
 * properties.
 */
#pragma once

#include "LineEdit.h"

// A line edit with a calculator button that opens the on-screen keypad.
class NumpadLineEdit : public LineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(bool appendReturn READ appendReturn WRITE setAppendReturn NOTIFY appendReturnChanged)

public:
    explicit NumpadLineEdit(QWidget *parent = nullptr);
    QString title() const { return m_title; }
    bool appendReturn() const { return m_appendReturn; }

signals:
    void titleChanged(QString title);
    void appendReturnChanged(bool appendReturn);

public slots:
    void showNumpad();
    // A result of 0 may also mean that the text is empty or no number.
    int intValue();
    double doubleValue();
    void setTitle(QString title);
    void setAppendReturn(bool appendReturn);

protected:
    bool event(QEvent *event) override;

private:
    QString m_title;
    // When true, a value confirmed on the keypad also emits returnPressed.
    bool m_appendReturn = false;
};
