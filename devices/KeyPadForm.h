#pragma once

#include <QByteArray>
#include <QWidget>

namespace Ui {
class KeyPadForm;
}

// A small panel with the last line a keypad read; a typed test line can be
// fed into the keypad as if the device had sent it.
class KeyPadForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit KeyPadForm(QWidget *parent = nullptr);
    ~KeyPadForm() override;

signals:
    void testData(const QByteArray &data);

public slots:
    void setViewee(QString viewee);

private slots:
    void on_test_clicked();

private:
    Ui::KeyPadForm *ui;
};
