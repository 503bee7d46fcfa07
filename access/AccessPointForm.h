#pragma once

#include "Layout.h"

#include <QWidget>

class Card;
class QGroupBox;
class QLabel;
class QVBoxLayout;

// A small panel of one checkpoint: who presented a card, whether the
// passage was granted or refused, and when. Bound to its checkpoint by
// setViewee; containers may add further widgets below it.
class AccessPointForm : public QWidget, public Layout
{
    Q_OBJECT
    Q_INTERFACES(Layout)

public:
    Q_INVOKABLE explicit AccessPointForm(QWidget *parent);
    Q_INVOKABLE AccessPointForm();

    void add(QString path, int row = 0, int column = 0) override;

public slots:
    void setViewee(QString viewee);
    void accessGranted();
    void accessDenied();
    void accessRequest(Card *c);

private:
    void build();
    void showDecision(const QString &icon);

    QVBoxLayout *m_layout = nullptr;
    QGroupBox *m_group = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_action = nullptr;
    QLabel *m_time = nullptr;
    QLabel *m_subject = nullptr;
};
