#pragma once

#include <QWidget>

namespace Ui {
class CrcKalkulator;
}

// Tool window: the checksums and CRCs of the device protocols over bytes
// typed as hexadecimal text, recomputed on every change.
class CrcKalkulator : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit CrcKalkulator(QWidget *parent = nullptr);
    ~CrcKalkulator() override;

    // Hex digit pairs become bytes; anything else separates pairs, and a
    // lone digit is dropped. At most 256 bytes: the count wraps.
    static QByteArray parse(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void on_lineEdit_textChanged(QString text);

private:
    Ui::CrcKalkulator *ui;
};
