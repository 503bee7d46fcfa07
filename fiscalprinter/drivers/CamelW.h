#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class Camel;

namespace Ui {
class CamelW;
}

// Diagnostic and manual-control window of the Camel printer driver: a log
// of the frames it writes and the reply texts it reports, its status
// flags and ring indices, the fields of the three information replies,
// and a button for every command the driver offers. Commands are queued
// on the bound driver, whose roll call writes them; only "Posalji HEX"
// writes raw bytes straight to the driver's port.
class CamelW : public QWidget
{
    Q_OBJECT

public:
    explicit CamelW(QWidget *parent = nullptr);
    ~CamelW() override;

    void setCamel(Camel *camel);

    // The bytes of a hex entry: adjacent digit pairs, anything else
    // skipped, at most 255 bytes.
    static QByteArray hexBytes(const QString &text);

    // The most recently received packet, decoded from.
    QByteArray lastPacket;

public slots:
    void Prikazi();
    void Prikazi(int ms);
    void PaketRX(QByteArray paket);
    void PaketTX(QByteArray paket);

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void on_toolButton_3_clicked();
    void on_Artikli_clicked();
    void on_ZIzvjestaj_clicked();
    void on_XIzvjestaj_clicked();
    void on_DefinisiKasira_clicked();
    void on_OdjaviKasira_clicked();
    void on_PrijaviKasira_clicked();
    void on_ZatvoriStampac_clicked();
    void on_OtvoriStampac_clicked();
    void on_PosaljiHEX_clicked();
    void on_info1_clicked();
    void on_info2_clicked();
    void on_ENQ2_clicked();
    void on_info3_clicked();
    void on_ENQ_clicked();
    void on_PosaljiKomandu_clicked();

private:
    void fillInfo(char group);
    void queue(const std::function<void(Camel &)> &commands);

    Ui::CamelW *ui;
    QPointer<Camel> camel;
};
