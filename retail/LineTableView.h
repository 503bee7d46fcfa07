#pragma once

#include <QTableView>

// The receipt's line table. The line number, code and name share the first
// column, which takes the width the figures leave; each figure column is as
// wide as its widest text, so the name is readable on a narrow screen.
// Rows are two text lines high.
//
// Why it is a class of its own: a scan appends one line, and Qt lays out and
// repaints every visible row whenever the row count changes, and fitting
// columns to their contents measures every row each time. Here a change that
// only appends rows repaints only the new rows (the rows above move by
// scrolling, which the backing store copies) and measures only the new rows,
// so the cost of a scan does not depend on the length of the receipt.
class LineTableView : public QTableView
{
    Q_OBJECT

public:
    explicit LineTableView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    void doItemsLayout() override;
    // Fits the columns to every row again: for a change of what the rows
    // show that the model does not announce (the marks its document's type
    // decides).
    void refit();

protected:
    void changeEvent(QEvent *event) override;

private:
    // Column widths from the header texts and every row; run again after a
    // reset, which gives every section its default size back.
    void fitSections();
    // Widens the figure columns where rows first to last need it; a column
    // never narrows before the next reset.
    void widenFor(int first, int last);
    void onRowsInserted(const QModelIndex &parent, int first, int last);

    // Rows appended at the end since the last layout, from this row on; -1
    // when none were.
    int m_appendedFrom = -1;
    // Anything but appending changed the table's shape since the last layout.
    bool m_shapeChanged = false;
    bool m_inLayout = false;
};
