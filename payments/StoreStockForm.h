#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

// Every item that ever came into one store, with the quantity and value
// still there, computed from completed documents: what came in (the store
// is the customer) less what went out (the store is the supplier), at the
// item's current price. Computed once, when the window is built.
class StoreStockForm : public QWidget
{
    Q_OBJECT

public:
    explicit StoreStockForm(int homeId, QWidget *parent = nullptr);
    ~StoreStockForm() override;

    // Empty when both statements ran.
    QString lastError() const { return m_lastError; }

public slots:
    void reload();
    void on_pushButton_clicked();

private:
    void fill(int homeId);
    void fail(const QString &error);

    QTableView *m_table = nullptr;
    QLabel *m_total = nullptr;
    QString m_lastError;
};
