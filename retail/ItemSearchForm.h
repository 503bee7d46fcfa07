#pragma once

#include "ResponsiveWidget.h"

#include <QDialog>
#include <QModelIndex>
#include <QSqlQuery>
#include <QStringList>

class Item;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class PagedQueryModel;
class QSqlQueryModel;
class QTableView;
class QToolButton;

// Finds a goods item by name and, optionally, id, code, part number, group,
// tax, price range and description, with price and stock per store, and
// lets the operator confirm one. One prepared statement, rebuilt from the
// search options kept in "./data/settings.ini" (group "itemsearch").
class ItemSearchForm : public QDialog, public ResponsiveWidget
{
    Q_OBJECT
    Q_PROPERTY(int homeId READ homeId WRITE setHomeId NOTIFY homeIdChanged)
    Q_PROPERTY(bool priceEditable READ priceEditable WRITE setPriceEditable NOTIFY priceEditableChanged)

public:
    explicit ItemSearchForm(QWidget *parent = nullptr);
    ~ItemSearchForm() override;

    // The item of the current result row; owned by the item model.
    Item *item = nullptr;

    int homeId() const { return m_homeId; }
    bool priceEditable() const { return m_priceEditable; }
    bool eventFilter(QObject *watched, QEvent *event) override;
    void responsive() override {}

    // The statement as prepared last (for the log and for tests).
    QString statementText() const { return m_statementText; }

signals:
    void homeIdChanged(int homeId);
    void priceEditableChanged(bool priceEditable);

public slots:
    void displayCurrentItem();
    void setHomeId(int homeId);
    void prev();
    void next();
    void setPriceEditable(bool priceEditable);
    void saveConfig();
    void loadConfig();
    void showConfig();
    void hideConfig();
    void applyConfig();
    void applyShowFields();
    void search();

private slots:
    void on_cancel_clicked();
    void on_confirm_clicked();
    void on_tableView_doubleClicked(const QModelIndex &index);
    void on_configButton_clicked();
    void on_saveConfig_clicked();
    void on_applyConfig_clicked();
    void on_loadConfig_clicked();
    void on_filters_clicked();

private:
    void buildForm();
    void fillList(QComboBox *list, const QString &statement, const char *errorText);
    QList<QCheckBox *> showBoxes() const;
    QList<QCheckBox *> searchBoxes() const;
    static int bits(const QList<QCheckBox *> &boxes);
    static void setBits(const QList<QCheckBox *> &boxes, int bits);
    void sendKey(int key);

    QSqlQuery m_listQuery;
    int m_homeId = 0;
    PagedQueryModel *m_result;
    QString m_statementText;
    // The ignored characters the prepared statement has placeholders for.
    QString m_preparedIgnore;
    bool m_priceEditable = true;
    QStringList searchColumns;

    QToolButton *m_configButton = nullptr;
    QToolButton *m_filters = nullptr;
    QLineEdit *m_name = nullptr;
    QGroupBox *m_groupBox = nullptr;
    QLineEdit *m_itemId = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_partNumber = nullptr;
    QComboBox *m_itemTypeList = nullptr;
    QComboBox *m_taxGroupList = nullptr;
    QLineEdit *m_priceMin = nullptr;
    QLineEdit *m_priceMax = nullptr;
    QLineEdit *m_description = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QList<QCheckBox *> m_show;
    QList<QCheckBox *> m_search;
    QCheckBox *m_caseSensitive = nullptr;
    QLineEdit *m_ignoreString = nullptr;
    QLineEdit *m_sqlPercent = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_currentName = nullptr;
};
