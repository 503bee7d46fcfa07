#pragma once

#include <QWidget>

namespace Ui {
class DisplayForm;
}

// An on-screen imitation of a one-line display sign: large light text on a
// black rounded panel, with an edit button beside it. Only the layout; the
// text is a placeholder and the button does nothing yet.
class DisplayForm : public QWidget
{
    Q_OBJECT

public:
    explicit DisplayForm(QWidget *parent = nullptr);
    ~DisplayForm() override;

private:
    Ui::DisplayForm *ui;
};
