#pragma once

#include "DocumentPrinter.h"
#include "TicketPrinter.h"

#include <QDateTime>

class Document;
class QSqlQuery;
class Subject;

// The receipt of the Montenegrin electronic fiscalization on an ESC/POS
// printer, and the summary fiscal report of a period. Every column width
// follows `textWidth`.
class EFIThermalPrinter : public TicketPrinter, public DocumentPrinter
{
    Q_OBJECT
    Q_INTERFACES(DocumentPrinter)

public:
    Q_INVOKABLE explicit EFIThermalPrinter(QObject *parent);
    Q_INVOKABLE EFIThermalPrinter();
    ~EFIThermalPrinter() override;

    void print(Document *document, bool silent) override;
    // The summary fiscal report of [from, to) on the receipt paper, after
    // the preview; an invalid to ends the period now.
    Q_INVOKABLE virtual void sumReport(QDateTime from, QDateTime to);

    static QString headerPicturePath() { return QStringLiteral("./data/fiscal/header.png"); }
    static QString footerPicturePath() { return QStringLiteral("./data/fiscal/footer.png"); }

public slots:
    QByteArray headerData(Subject *company, Subject *store);
    QByteArray footerData(Subject *user);
    QByteArray footerData();
    void bindValues(QSqlQuery *qry, QDateTime start, QDateTime stop, int homeId);

protected:
    // The picture scaled to the paper and laid on white, so that transparent
    // parts print as paper; empty when the file is missing.
    QByteArray pictureData(const QString &path);

private:
    QByteArray linesBlock(Document *document);
    // The report's sections; each prints its heads and zero totals when its
    // query gives nothing.
    QByteArray numberRangeSection(const QDateTime &from, const QDateTime &to);
    QByteArray offlineSection(const QDateTime &from, const QDateTime &to);
    QByteArray turnoverSection(const QDateTime &from, const QDateTime &to);
    QByteArray discountSection(const QDateTime &from, const QDateTime &to);
    QByteArray taxSection(const QDateTime &from, const QDateTime &to);
    QByteArray paymentSection(const QDateTime &from, const QDateTime &to);
    QByteArray cashSection(const QDateTime &from, const QDateTime &to);
    QByteArray sectionHead(const QString &title);
    QByteArray sectionEnd();

    QString numberRangeQuery;
    QString offlineQuery;
    QString turnoverQuery;
    QString discountQuery;
    QString cashQuery;

};
