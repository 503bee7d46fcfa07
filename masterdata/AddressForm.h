#pragma once

#include <QWidget>

class ActiveIcon;
class Address;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// A panel that edits one address row and stores it at once: recipient,
// street address, city and country. The delivery panel builds on it.
//
// The panel holds its address as one of the record's holders (its observer
// list): a document may hold the same object as its delivery address, and
// whichever lets go last deletes it.
class AddressForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool empty READ isEmpty WRITE setEmpty NOTIFY emptyChanged)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly NOTIFY readOnlyChanged)

public:
    explicit AddressForm(QWidget *parent = nullptr);
    ~AddressForm() override;

    Address *address() const { return m_address; }
    bool isEmpty() const { return m_empty; }
    bool isReadOnly() const { return m_readOnly; }

signals:
    void accept();
    void reject();
    void formEmpty();
    void formChanged();
    void emptyChanged(bool empty);
    void readOnlyChanged(bool readOnly);

public slots:
    void setAddress(Address *address);
    virtual void on_save_clicked();
    virtual void on_remove_clicked();
    virtual void on_cancel_clicked();
    virtual void on_revert_clicked();
    void clear();
    void setEmpty(bool empty);
    void checkEmpty();
    void setReadOnly(bool readOnly);
    void on_saveDefault_clicked();

protected:
    // The grid starts at firstRow: a derived panel puts its own row above.
    AddressForm(int firstRow, QWidget *parent);

    // The refusal of a closed document's panel: one critical line.
    bool refuseReadOnly(const char *slot) const;

    QGridLayout *m_grid = nullptr;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_addressEdit = nullptr;
    QComboBox *m_city = nullptr;
    QComboBox *m_country = nullptr;
    QToolButton *m_cancel = nullptr;
    QToolButton *m_remove = nullptr;
    QToolButton *m_revert = nullptr;
    QToolButton *m_saveDefault = nullptr;
    QToolButton *m_save = nullptr;

private:
    void build(int firstRow);
    void hold(Address *address);
    void release();
    void preselect(QComboBox *box, int id, bool city);
    void selectId(QComboBox *box, int id, bool city);
    static int idAt(const QComboBox *box);

    Address *m_address = nullptr;
    ActiveIcon *m_icon = nullptr;
    bool m_empty = true;
    bool m_readOnly = false;
};
