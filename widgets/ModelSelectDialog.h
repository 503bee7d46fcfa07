#pragma once

#include <QDialog>
#include <QModelIndex>

class QAbstractItemModel;

namespace Ui {
class ModelSelectDialog;
}

// Picks one row of any model, or clears the choice ("Poništi izbor").
// The result is the dialog's dynamic property "index".
class ModelSelectDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ModelSelectDialog(QWidget *parent = nullptr);
    ~ModelSelectDialog() override;

public slots:
    void setModel(QAbstractItemModel *model, int column = 0);
    void activated(QModelIndex index);
    void onReject();
    void onReset();

private slots:
    void onAccept();

private:
    Ui::ModelSelectDialog *ui;
};
