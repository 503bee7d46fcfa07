#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

class FiscalPrinter;
class QDateTimeEdit;
class QLineEdit;
class QTextEdit;

// The operator's window onto a fiscal printer's electronic journal: sends
// a journal command, prints or reads the journal of a period, and saves
// what was read.
class FiscalPrinterKlenForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString printer READ printer WRITE setPrinter NOTIFY printerChanged)

public:
    explicit FiscalPrinterKlenForm(QWidget *parent = nullptr);

    QString printer() const { return m_printerPath; }
    FiscalPrinter *boundPrinter() const;

signals:
    void printerChanged(QString printer);

public slots:
    void setPrinter(QString path);
    void connectPrinter(FiscalPrinter *fp);

private slots:
    void on_writeKlenCommand_clicked();
    void on_printKlen_clicked();
    void on_readKlen_clicked();
    void on_saveKlen_clicked();
    void on_clearKlen_clicked();
    void on_dtStart_dateTimeChanged(QDateTime dateTime);

private:
    QString m_printerPath;
    QPointer<FiscalPrinter> m_printer;
    QLineEdit *m_command = nullptr;
    QDateTimeEdit *m_start = nullptr;
    QDateTimeEdit *m_end = nullptr;
    QTextEdit *m_klen = nullptr;
};
