#pragma once

#include <QWidget>

class Card;
class QFrame;
class QGridLayout;
class QLabel;
class QToolButton;

// One card at a glance: issuer, code with the reader kind's icon, holder,
// name and validity, and a button that opens the card edit form. The card
// reader's form shows the card in its field here, greyed out once it left.
// The form keeps the card without owning it.
class CardForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit CardForm(QWidget *parent = nullptr);
    ~CardForm() override;

    Card *card() const { return m_card; }

public slots:
    void setCard(Card *c);
    void on_edit_clicked();

private:
    QLabel *caption(const char *name, const QString &text);
    QLabel *field(const char *name, bool bold);
    QToolButton *button(const char *name, const QString &text, const char *icon);

    Card *m_card = nullptr;
    QFrame *m_frame = nullptr;
    QGridLayout *m_grid = nullptr;
    QToolButton *m_type = nullptr;
    QToolButton *m_pin = nullptr;
    QToolButton *m_edit = nullptr;
    QLabel *m_code = nullptr;
    QLabel *m_vendorName = nullptr;
    QLabel *m_subjectName = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_validTo = nullptr;
};
