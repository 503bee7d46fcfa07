#pragma once

#include <QDialog>
#include <QModelIndex>

class Card;
class CardModel;
class ModelComboBox;
class QCompleter;
class QDataWidgetMapper;
class QDateTimeEdit;
class QLineEdit;
class QSortFilterProxyModel;
class QToolButton;
class SubjectModel;

// The dialog in which an operator edits one card in place through the card
// model: type, code, name, issuer, holder and validity. Accepted only
// after the card was stored; on any other end the caller discards what the
// fields already wrote into the card.
class CardEditForm : public QDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit CardEditForm(QWidget *parent = nullptr);
    ~CardEditForm() override;

    void setCard(Card *card);
    Card *card() const { return m_card; }

public slots:
    void subjectActivated(QModelIndex index);
    void vendorActivated(int index);
    void on_save_clicked();
    void on_cancel_clicked();

private:
    QLineEdit *m_type = nullptr;
    QLineEdit *m_code = nullptr;
    ModelComboBox *m_vendor = nullptr;
    ModelComboBox *m_subject = nullptr;
    QLineEdit *m_name = nullptr;
    QDateTimeEdit *m_validFrom = nullptr;
    QDateTimeEdit *m_validUntil = nullptr;
    QToolButton *m_cancel = nullptr;
    QToolButton *m_save = nullptr;

    Card *m_card = nullptr;
    SubjectModel *m_subjects = nullptr;
    CardModel *m_cards = nullptr;
    QSortFilterProxyModel *m_vendors = nullptr;
    QDataWidgetMapper *m_mapper = nullptr;
    QCompleter *m_completer = nullptr;
};
