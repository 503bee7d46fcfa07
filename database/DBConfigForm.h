#pragma once

#include <QDialog>

namespace Ui {
class DBConfigForm;
}

// A form for the connection settings: driver, host, port, database, user
// and password. It only collects; OK and Cancel close it.
class DBConfigForm : public QDialog
{
    Q_OBJECT

public:
    explicit DBConfigForm(QWidget *parent = nullptr);
    ~DBConfigForm() override;

private:
    Ui::DBConfigForm *ui;
};
