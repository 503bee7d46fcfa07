#pragma once

#include <QModelIndex>
#include <QWidget>

class LineEdit;
class QCheckBox;
class QGroupBox;
class QListView;
class QSortFilterProxyModel;
class QSqlQueryModel;
class QToolButton;
class Shift;

// Moves users in and out of the current shift and sets whether choosing a
// shift user needs that user's login.
class ShiftForm : public QWidget
{
    Q_OBJECT

public:
    explicit ShiftForm(QWidget *parent = nullptr);

public slots:
    void refresh();

private slots:
    void on_close_clicked();
    void on_join_clicked();
    void on_leave_clicked();
    void on_outFilter_textChanged(QString text);
    void on_inFilter_textChanged(QString text);
    void setConfirmLogin(bool confirm);

private:
    void buildForm();
    // Joins or leaves the users selected in a list, marks the shift for
    // the synchronisation when there were any, and refreshes.
    void moveSelected(QListView *list, QSortFilterProxyModel *proxy, void (Shift::*move)(int));
    // The user ids (column 0) of the rows selected in a list.
    static QList<int> selectedUserIds(QListView *list, QSortFilterProxyModel *proxy);

    Shift *m_shift = nullptr;
    QSqlQueryModel *m_inModel = nullptr;
    QSqlQueryModel *m_outModel = nullptr;
    QSortFilterProxyModel *m_outProxy = nullptr;
    QSortFilterProxyModel *m_inProxy = nullptr;
    QGroupBox *m_outBox = nullptr;
    QGroupBox *m_inBox = nullptr;
    LineEdit *m_outFilter = nullptr;
    LineEdit *m_inFilter = nullptr;
    QListView *m_out = nullptr;
    QListView *m_in = nullptr;
    QToolButton *m_join = nullptr;
    QToolButton *m_leave = nullptr;
    QToolButton *m_close = nullptr;
    QCheckBox *m_confirmLogin = nullptr;
};
