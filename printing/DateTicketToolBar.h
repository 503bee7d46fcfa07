#pragma once

#include <QString>
#include <QToolBar>

class QAction;

// One action that prints an entrance ticket on a fiscal printer: a comment
// line and a bar code "T" + item + yyMMddhhmm + check letter, which the
// sales screen reads back to charge by the time spent.
class DateTicketToolBar : public QToolBar
{
    Q_OBJECT
    Q_PROPERTY(QString item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(QString printer READ printer WRITE setPrinter NOTIFY printerChanged)

public:
    Q_INVOKABLE explicit DateTicketToolBar(QWidget *parent);
    Q_INVOKABLE DateTicketToolBar();

    QString item() const { return m_item; }
    QString printer() const { return m_printer; }
    QAction *ticketAction() const { return m_action; }

    // Letter 'A' + XOR of the low four bits of every character below 256.
    static QChar checkLetter(const QString &text);
    // Item id, the minute of issue as yyMMddhhmm and the check letter.
    static QString ticketCode(const QString &item, const QDateTime &issued);

signals:
    void itemChanged(QString arg);
    void printerChanged(QString arg);

public slots:
    void setItem(QString arg);
    void setPrinter(QString arg);
    void printTicket();

private:
    void setUp();

    QString m_item;
    QString m_printer;
    QAction *m_action = nullptr;
};
