#pragma once

#include <QFrame>
#include <QPointer>
#include <QWidget>

class Camel;
class CamelW;

namespace Ui {
class CamelFr;
}

// Compact status frame of a Camel printer: its general, paper and display
// errors as check boxes. The port's traffic frame and the diagnostic
// window are the owner's to set; the frame only binds them to the driver.
class CamelFr : public QWidget
{
    Q_OBJECT

public:
    explicit CamelFr(QWidget *parent = nullptr);
    ~CamelFr() override;

    void setCamel(Camel *c);

    QPointer<QFrame> portFr;
    Camel *camel = nullptr;
    QPointer<CamelW> camelW;

public slots:
    void Prikazi();
    void Prikazi(int ms);

protected:
    void changeEvent(QEvent *event) override;

private:
    Ui::CamelFr *ui;
};
