#pragma once

#include <QWidget>

class KomKon;
class QLabel;
class QToolButton;

// The controller strip of the fuel sale screen: one label per logger group
// (the high nibble of a logger's address) with the group's logger name,
// gray while never asked, red while the last request is unanswered, green
// once answered, with white text for the group asked last. A hidden debug
// button makes a test order.
class KomKonForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit KomKonForm(QWidget *parent);
    Q_INVOKABLE KomKonForm();

    static constexpr int groups = 8;

    KomKon *controller = nullptr;
    QLabel *labels[groups] = {};
    QToolButton *debugButton = nullptr;

public slots:
    void updateUI();
    void setController(KomKon *c);
    void on_debug_clicked();
};
