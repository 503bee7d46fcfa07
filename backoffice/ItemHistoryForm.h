#pragma once

#include <QWidget>

class PagedQueryModel;
class QDateTimeEdit;
class QLabel;
class QTableView;

// "Kartica artikla": the lines of completed documents in which one item
// (or every item) moved in a period, for one store or all of them.
class ItemHistoryForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit ItemHistoryForm(int home, QWidget *parent = nullptr);
    ~ItemHistoryForm() override;

    // 0 while every item is listed.
    int itemId() const { return m_itemId; }
    // Chooses the item as the item search would (0 for all items).
    void setItem(int itemId, const QString &name);

private slots:
    void on_itemSearch_clicked();
    void on_showHistory_clicked();

private:
    QLabel *m_item = nullptr;
    QDateTimeEdit *m_dtStart = nullptr;
    QDateTimeEdit *m_dtEnd = nullptr;
    QTableView *m_table = nullptr;
    // The item's lines, read in pages and sorted by the query.
    PagedQueryModel *m_model = nullptr;
    // The chosen item by id: a synchronisation may replace the item model's
    // rows while the card is open.
    int m_itemId = 0;
    int m_home = 0;
};
