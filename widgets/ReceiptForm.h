#pragma once

#include <QDialog>

class QTextDocument;

namespace Ui {
class ReceiptForm;
}

// Receipt preview: accepted ("Štampaj") means print, anything else not.
class ReceiptForm : public QDialog
{
    Q_OBJECT

public:
    explicit ReceiptForm(QWidget *parent = nullptr);
    ~ReceiptForm() override;

    // Shows the caller's document itself; the caller keeps it alive.
    void setDocument(QTextDocument *document);
    void setText(QString text);
    QString text() const;

private slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    Ui::ReceiptForm *ui;
};
