#pragma once

#include <QModelIndex>
#include <QWidget>

class QAction;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QSortFilterProxyModel;
class QSqlRelationalTableModel;
class QSplitter;
class QTableView;
class QVBoxLayout;

// The screen on which card holders are managed: subjects on the left, the
// selected subject's cards on the right. A card presented to a reader
// while the screen is open selects the subject whose card number it is.
// The groups and rights panes are built but hidden. Closing the window
// destroys the form.
class AccessControlAdministrationForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit AccessControlAdministrationForm(QWidget *parent = nullptr);
    ~AccessControlAdministrationForm() override;

    QTableView *subjectView() const { return m_subject; }
    QTableView *cardView() const { return m_card; }
    QTableView *permissionView() const { return m_permission; }
    QTableView *groupView() const { return m_group; }
    QSortFilterProxyModel *cardFilter() const { return m_cardFilter; }
    QSqlRelationalTableModel *rightsModel() const { return m_rights; }

signals:
    void subjectAdded();
    void subjectRemoved();
    void subjectExpireDateChanged();

public slots:
    void cardRead(QString code);
    void subjectSelected(QModelIndex current);
    void deleteCard();
    void insertCard();
    void updateCard() {}
    void selectCard() {}
    void deletePermission();
    void insertPermission() {}
    void updatePermission() {}
    void insertGroup() {}
    void updateGroup() {}
    void deleteGroup();
    void on_btnNewSubject_clicked();
    void on_btnDeleteSubject_clicked();

private:
    QTableView *table(const char *name, QWidget *parent);
    QAction *action(QTableView *view, const char *text, const char *icon, void (AccessControlAdministrationForm::*slot)());
    void setUpGraphPane(QSqlRelationalTableModel *model, QTableView *view, const char *hidden);
    void deleteGraphRow(QTableView *view, QSqlRelationalTableModel *model);
    int currentSubjectId() const;

    QSplitter *m_splitter = nullptr;
    QPushButton *m_btnNewSubject = nullptr;
    QPushButton *m_btnDeleteSubject = nullptr;
    QTableView *m_subject = nullptr;
    QTableView *m_group = nullptr;
    QTableView *m_permission = nullptr;
    QTableView *m_card = nullptr;
    QGroupBox *m_gbGrupe = nullptr;
    QGroupBox *m_gbPrava = nullptr;
    QSortFilterProxyModel *m_cardFilter = nullptr;
    QSqlRelationalTableModel *m_rights = nullptr;
    QSqlRelationalTableModel *m_groups = nullptr;
};
