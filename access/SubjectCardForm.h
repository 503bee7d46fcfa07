#pragma once

#include <QWidget>

class QTableView;

// A holder's cards in one table view; whoever uses it fills the view.
class SubjectCardForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit SubjectCardForm(QWidget *parent = nullptr);

    QTableView *tableView() const { return m_tableView; }

private:
    QTableView *m_tableView = nullptr;
};
