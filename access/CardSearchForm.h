#pragma once

#include <QWidget>

class QLineEdit;

// A companion of the card view: one line to type a card code into.
class CardSearchForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit CardSearchForm(QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_lineEdit; }

private:
    QLineEdit *m_lineEdit = nullptr;
};
