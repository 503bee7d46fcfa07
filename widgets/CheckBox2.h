#pragma once

#include <QWidget>

namespace Ui {
class CheckBox2;
}

// One boolean of a remote device: the reported value and the wanted value.
class CheckBox2 : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit CheckBox2(QWidget *parent = nullptr);
    ~CheckBox2() override;
    QString text() const { return m_text; }

signals:
    void textChanged(QString text);
    void wantedChanged(bool);
    void valueChanged(bool);

public slots:
    void setText(QString text);
    void setWanted(bool ch);
    void setValue(bool ch);

private:
    Ui::CheckBox2 *ui;
    QString m_text;
};
