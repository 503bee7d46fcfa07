#pragma once

#include <QDialog>
#include <QJsonArray>

class QAbstractItemModel;
class QDialogButtonBox;
class QHBoxLayout;
class QItemSelection;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QTableView;
class QVBoxLayout;
class JSONArrayTableModel;

// Lets the user pick rows of a JSON table behind a filter on the sixth
// column, with a running sum of the last column; OK hands the chosen
// array elements back in `selected`.
class JSONSelector : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int selectionMode READ selectionMode WRITE setSelectionMode NOTIFY selectionModeChanged)

public:
    explicit JSONSelector(QWidget *parent = nullptr);
    ~JSONSelector() override;

    void setModel(QAbstractItemModel *model);
    int selectionMode() const;

    QJsonArray selected;

    // The filter column and the widgets, for those who drive the dialog.
    static const int filterColumn = 5;
    QLineEdit *filterEdit() const { return m_filter; }
    QTableView *tableView() const { return m_tableView; }
    QLabel *summary() const { return m_summary; }
    QDialogButtonBox *buttonBox() const { return m_buttonBox; }

signals:
    void selectionModeChanged(int mode);

public slots:
    void resizeToContents();
    void filterChanged();
    void setSelectionMode(int mode);
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();
    void on_toolButton_clicked();
    void on_toolButton_2_clicked();

private:
    void updateSummary();
    QLineEdit *createFilterEdit();

    JSONArrayTableModel *m_model = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    QVBoxLayout *m_verticalLayout = nullptr;
    QLineEdit *m_filter = nullptr;
    QTableView *m_tableView = nullptr;
    QHBoxLayout *m_horizontalLayout = nullptr;
    QLabel *m_summary = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
