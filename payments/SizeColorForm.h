#pragma once

#include "ItemStock.h"

#include <QDateTime>
#include <QDialog>
#include <QModelIndex>

class DocumentItem;
class ItemStockModel;
class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TableView;

// Fixes the variant of the goods on one document line: a stock row of the
// item picked from the list, or size, colour, serial number, batch, DOT
// code and dates typed by hand. The item's flags say which of them the line
// needs; each field shows whether it is still missing.
class SizeColorForm : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(ItemStock::Options excludeFlag READ excludeFlag WRITE setExcludeFlag NOTIFY excludeFlagChanged)
    Q_PROPERTY(int rowCount READ rowCount WRITE setRowCount NOTIFY rowCountChanged)

public:
    explicit SizeColorForm(QWidget *parent = nullptr);
    ~SizeColorForm() override;

    ItemStock::Options excludeFlag() const;
    int rowCount() const { return m_rowCount; }

    // Picks the only listed stock row, if there is exactly one, so that a
    // caller can confirm without showing the dialog. Of several rows, for a
    // line whose variant is complete and names no row, it picks the row of
    // that variant in the till's store that a sale without a row moves
    // (ItemStockModel::rowOfVariant), when the list holds it.
    void selectSingleRow();
    // The edits filled from the manual variant; enabled by the item's flags.
    void showVariant();

    // The variant being chosen (owned by the dialog).
    ItemStock *variant() const { return m_variant; }
    ItemStockModel *stockModel() const { return m_model; }

public slots:
    void setDocumentItem(DocumentItem *line);
    void rowChanged(const QModelIndex &current, const QModelIndex &previous);
    void selectRow(int row);
    void onModelReset();
    void setExcludeFlag(ItemStock::Options excludeFlag);
    void setRowCount(int rowCount);
    bool check();
    void confirm();
    void on_search_clicked();
    void on_confirm_clicked();
    void on_cancel_clicked();
    void on_tableView_doubleClicked(const QModelIndex &index);
    void on_size_textEdited(const QString &text);
    void on_color_textEdited(const QString &text);
    void on_tableView_clicked(const QModelIndex &index);
    void on_stockId_textEdited(const QString &text);
    void on_serial_textEdited(const QString &text);
    void on_batch_textEdited(const QString &text);
    void on_dot_textEdited(const QString &text);
    void on_produced_dateTimeChanged(const QDateTime &value);
    void on_expires_dateTimeChanged(const QDateTime &value);

signals:
    void sizeChanged(const QString &size);
    void colorChanged(const QString &color);
    void itemStockIdChanged(const QString &itemStockId);
    void excludeFlagChanged(ItemStock::Options excludeFlag);
    void rowCountChanged(int rowCount);

private:
    void buildForm();
    void selectRowOfVariant();
    // A hand-made change: the variant no longer is a stock row.
    void manualEdit();
    void hideColumns(bool withStore);

    DocumentItem *m_line = nullptr;
    ItemStock *m_variant = nullptr;
    ItemStockModel *m_model = nullptr;
    int m_rowCount = 0;
    // Set while the dialog itself fills the edits, whose signals then are
    // no edits of the user's.
    bool m_painting = false;

    QTabWidget *m_tabs = nullptr;
    QWidget *m_listTab = nullptr;
    QWidget *m_manualTab = nullptr;
    TableView *m_table = nullptr;
    QLabel *m_itemName = nullptr;
    QToolButton *m_cancel = nullptr;
    QToolButton *m_confirm = nullptr;
    QLineEdit *m_stockId = nullptr;
    QLineEdit *m_size = nullptr;
    QLineEdit *m_color = nullptr;
    QLineEdit *m_serial = nullptr;
    QLineEdit *m_batch = nullptr;
    QLineEdit *m_dot = nullptr;
    QDateTimeEdit *m_produced = nullptr;
    QDateTimeEdit *m_expires = nullptr;
    QCheckBox *m_producedCB = nullptr;
    QCheckBox *m_expiresCB = nullptr;
    QLabel *m_stockIdL = nullptr;
    QLabel *m_sizeL = nullptr;
    QLabel *m_colorL = nullptr;
    QLabel *m_serialL = nullptr;
    QLabel *m_batchL = nullptr;
    QLabel *m_dotL = nullptr;
    QLabel *m_stockIdM = nullptr;
    QLabel *m_sizeM = nullptr;
    QLabel *m_colorM = nullptr;
    QLabel *m_serialM = nullptr;
    QLabel *m_batchM = nullptr;
    QLabel *m_dotM = nullptr;
    QLabel *m_producedM = nullptr;
    QLabel *m_expiresM = nullptr;
};
