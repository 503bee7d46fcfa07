#pragma once

#include "ReceiptItem.h"

#include <QAbstractTableModel>
#include <QList>
#include <QModelIndexList>

class Discount;

// The lines of a fiscal printer receipt as a six-column grid; each cell but
// the total stacks two values. Name, quantity and price are editable, and a
// discount can be shared out over a selection of lines.
class ReceiptItemsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ReceiptItemsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool insertLine(int row);
    bool removeLine(int row);
    // A null discount removes every discount of the selected lines.
    void applyDiscount(Discount *discount, const QModelIndexList &selection);

    // The receipt's own operations (merge, cancel, load) work on the lines
    // directly; they announce their changes with the model's reset or the
    // row signals below.
    QList<ReceiptItem> &lines() { return m_lines; }
    const QList<ReceiptItem> &lines() const { return m_lines; }
    void appendLine(const ReceiptItem &line);
    void setLines(const QList<ReceiptItem> &lines);
    void clear();
    void lineChanged(int row);
    // After the lines were changed in place: views read them afresh.
    void refresh();

    // 3 significant digits below 10, 4 from 10 on.
    static QString percentText(double percent);

private:
    QList<ReceiptItem> m_lines;
};
