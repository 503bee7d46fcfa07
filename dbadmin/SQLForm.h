#pragma once

#include <QWidget>

namespace Ui {
class SQLForm;
}

// Runs one typed statement on the program's database and tells whether it
// worked and how many rows it touched; result rows are not shown.
class SQLForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit SQLForm(QWidget *parent);
    Q_INVOKABLE SQLForm();
    ~SQLForm() override;

    // Administrators only: refuses to show without the right.
    void setVisible(bool visible) override;

private slots:
    void on_pushButton_clicked();

private:
    Ui::SQLForm *ui;
};
