#pragma once

#include <QList>
#include <QWidget>

class FuelDispenserForm;
class QGroupBox;
class QHBoxLayout;
class QLCDNumber;
class QLabel;
struct FuelDisplay;

// One dispenser display on the fuel sale screen: the amount, quantity and
// unit price of its last dispensing, and one glyph per nozzle. A click
// selects that dispensing's order on the sale screen.
class FuelDisplayForm : public QWidget
{
    Q_OBJECT

public:
    explicit FuelDisplayForm(QWidget *parent = nullptr);

    void setDisplay(FuelDisplay *display);

    FuelDisplay *display = nullptr;
    QList<FuelDispenserForm *> dispenserForms;

    QGroupBox *groupBox = nullptr;
    QLCDNumber *total = nullptr;
    QLCDNumber *quantity = nullptr;
    QLCDNumber *price = nullptr;

signals:
    void documentSelected(int id);

public slots:
    void updateUI();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLCDNumber *numberField(const QString &name);
    QHBoxLayout *m_nozzleLayout = nullptr;
};
