#pragma once

#include <QWidget>

class TableView;

// A live table of the open presence documents of the process-wide access
// centre, with export to a spreadsheet.
class AccessCenterForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit AccessCenterForm(QWidget *parent = nullptr);

    TableView *table() const { return m_table; }

private:
    TableView *m_table = nullptr;
};
