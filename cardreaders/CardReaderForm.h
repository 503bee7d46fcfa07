#pragma once

#include <QPointer>
#include <QWidget>

class Card;
class CardReader;

namespace Ui {
class CardReaderForm;
}

// The reader monitor: a panel titled with a reader's name that shows the
// time and the number of cards in the field at the last change, and the
// last card that entered or left. Bound to a reader by path (setViewee)
// and follows its signals from then on.
class CardReaderForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit CardReaderForm(QWidget *parent = nullptr);
    ~CardReaderForm() override;

    // The card view inside: the access side's card form when its class is
    // registered, a plain label otherwise.
    QWidget *cardView() const { return m_cardView; }

signals:
    void testCard(QString);

public slots:
    void setViewee(QString viewee);
    void cardIn(Card *card);
    void cardOut(Card *card);
    void inRangeChanged(int);
    void setCardReader(CardReader *r);

private slots:
    void on_test_clicked();

private:
    void showCard(Card *card);

    Ui::CardReaderForm *ui;
    QWidget *m_cardView = nullptr;
    bool m_cardFormClass = false;
};
