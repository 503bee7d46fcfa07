#pragma once

#include <QDateTime>
#include <QDialog>
#include <QJsonObject>
#include <QStringList>

class DocumentGraph;
class NumpadLineEdit;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QSpinBox;

// "Reference dokumenta": edits the relation by which the document being
// sold refers to an earlier receipt — its kind, the receipt's identifier,
// amount and date — and can look the receipt up on the tax authority's
// portal or on the central server.
class DocumentGraphEdit : public QDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit DocumentGraphEdit(QWidget *parent = nullptr);
    ~DocumentGraphEdit() override;

    // The relation stays the caller's and must outlive the dialog.
    Q_INVOKABLE void setDocumentGraph(DocumentGraph *graph);

    // The "%"-pattern a receipt number is searched with.
    static QString numberPattern(const QString &text);
    // The IKOF and creation time of a verification link; false when the
    // link has not exactly one query part or lacks either value.
    static bool parseVerificationLink(const QString &link, QString *iic, QDateTime *created);
    QStringList layerKeys() const { return m_keys; }

public slots:
    void displayDocumentGraph();
    void accept() override;
    void searchEFI(QString iic, QDateTime dt);
    void searchQR();
    void searchNumber();
    void searchFiscal(QJsonObject filter);
    void searchCustomer();

private slots:
    void on_layerCombo_currentIndexChanged(int index);

private:
    QObject *portalFiscalizer() const;
    void showFound(const QString &name, const QString &amount, const QDateTime &date);

    DocumentGraph *m_graph = nullptr;
    QStringList m_keys;
    QStringList m_texts;
    QStringList m_captions;
    QStringList m_toolTips;
    QLabel *m_idLabel = nullptr;
    QLineEdit *m_parentEdit = nullptr;
    QLineEdit *m_childEdit = nullptr;
    QComboBox *m_layerCombo = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    NumpadLineEdit *m_weightEdit = nullptr;
    QDateTimeEdit *m_versionDate = nullptr;
    // Whole seconds since 1970 of the shown date, 64 bits wide.
    qint64 m_version = 0;
};
