#pragma once

#include <QFrame>
#include <QPointer>

class Camel;
class CamelW;
class CustomW;
class Stampac;

namespace Ui {
class StampacFr;
}

// Compact status frame of an older-stack printer: its four flags as check
// boxes, the port's traffic frame, and the "Stampac" button that opens the
// driver's own window (CamelW or CustomW, by the printer's kind). The
// driver windows have no parent: closing one hides it, and the frame
// forgets it only when it is deleted.
class StampacFr : public QFrame
{
    Q_OBJECT

public:
    explicit StampacFr(QWidget *parent = nullptr);
    ~StampacFr() override;

    void setStampac(Stampac *s);
    void setCamel(Camel *c);
    void OsvjeziStatus();

    Stampac *stampac = nullptr;
    QPointer<QFrame> portFr;
    Camel *camel = nullptr;
    QPointer<CamelW> camelW;
    QPointer<CustomW> customW;

public slots:
    void Prikazi();
    void Prikazi(int ms);
    void DeleteWindow();

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void on_Detalji_clicked();

private:
    Ui::StampacFr *ui;
};
