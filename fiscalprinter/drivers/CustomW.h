#pragma once

#include <QPointer>
#include <QWidget>

class Custom;

namespace Ui {
class CustomW;
}

// Test window of the Custom printer driver: prints the driver's test page
// and holds the controls of an image transfer to the printer's memory
// banks, which no transfer stands behind yet; while the driver writes,
// every button only answers "Zauzet".
class CustomW : public QWidget
{
    Q_OBJECT

public:
    explicit CustomW(QWidget *parent = nullptr);
    ~CustomW() override;

    void setCustom(Custom *custom) { this->custom = custom; }

public slots:
    void Prikazi();
    void Prikazi(int ms);

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void on_Posalji_clicked();
    void on_Ucitaj_clicked();
    void on_Test_clicked();
    void on_Otvori_clicked();

private:
    bool zauzet();

    Ui::CustomW *ui;
    Custom *custom = nullptr;
};
