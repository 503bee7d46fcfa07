#pragma once

#include <QString>
#include <QWidget>

namespace Ui {
class TicketPrinterForm;
}

// Status panel of one ticket printer: its name, and whether it is
// printing, ready or failed. Two buttons, hidden until showControls(),
// let an operator declare the current ticket printed or failed by hand:
// they make the printer emit its own completion signals.
class TicketPrinterForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TicketPrinterForm(QWidget *parent = nullptr);
    ~TicketPrinterForm() override;

public slots:
    void setViewee(QString viewee);
    void busyChanged(bool busy);
    void ticketCompleted();
    void ticketFailed();
    void showControls();
    void hideControls();

private:
    Ui::TicketPrinterForm *m_ui;
};
