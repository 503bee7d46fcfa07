#pragma once

#include "FiscalPrinter.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Drives a fiscal printer through an outside program that serves an
// exchange folder: one request file per command, one answer file back
// under the same base name, archived into "Printed" once read. No port:
// the roll call looks at the folder. The command at the head of the queue
// is the one in flight and stays there until its answer has been read.
class FLink : public FiscalPrinter
{
    Q_OBJECT
    // Where the program takes requests and leaves answers; no default, an
    // installation names it.
    Q_PROPERTY(QString exchangeDir READ exchangeDir WRITE setExchangeDir NOTIFY exchangeDirChanged)
    Q_PROPERTY(QString fpid READ fpid WRITE setFpid NOTIFY fpidChanged)
    // How long the answer may take once the program took the request (ms).
    Q_PROPERTY(int answerTimeout READ answerTimeout WRITE setAnswerTimeout NOTIFY answerTimeoutChanged)

public:
    Q_INVOKABLE explicit FLink(QObject *parent = nullptr);

    QString exchangeDir() const { return m_exchangeDir; }
    QString fpid() const { return m_fpid; }
    int answerTimeout() const { return m_answerTimeout; }

    // --- state shown to tests and diagnostics
    QList<FiscalPrinterCommand> queuedCommands() const { return commandQueue; }
    QString pendingRequest() const { return pendingName; }
    int requestsWritten() const { return fileCounter; }

signals:
    void exchangeDirChanged(QString exchangeDir);
    void fpidChanged(QString fpid);
    void answerTimeoutChanged(int answerTimeout);

public slots:
    void rollCall() override;
    void zReport() override;
    void xReportInfo() override;
    void xReport() override;
    void lastReceiptCopy() override;
    void deposit(double amount) override;
    void openDrawer() override;
    void test() override;
    void setDateTime() override;
    void sumReportByDate(QDateTime from, QDateTime to) override;
    void detailReportByDate(QDateTime from, QDateTime to) override;
    void sumReportByNumber(uint from, uint to) override;
    void detailReportByNumber(uint from, uint to) override;
    void displayFPSale(FPSale sale, double total = 0) override;
    void clearDisplay() override;
    void loadReceipt(FPReceipt *receipt) override;
    void deleteAllItems() override;
    void getItem(uint id) override;
    void setItem(FPItem fpitem) override;
    void openReceipt(int rid = 0) override;
    void registerFPSale(FPSale fps) override;
    void registerSale(int item, double quantity, double price, double discountPrice = 0,
                      double discountPercent = 0) override;
    void registerPayment(double received = 0, int type = 0) override;
    void cancelReceipt() override;
    void closeReceipt() override;
    void setExchangeDir(QString exchangeDir);
    void setFpid(QString fpid);
    void setAnswerTimeout(int answerTimeout);
    void decodeLine(QByteArray line);
    QByteArray translateToPrinter(QByteArray data);
    QByteArray translateFromPrinter(QByteArray data);

private:
    void queue(const QString &name, char code, const QByteArray &data);
    bool sendHead();
    void readAnswer(const QString &answerPath);
    void abandon(const QString &error);
    // An answer that came after its command was given up: archived and
    // logged, never acted on (its receipt has already failed).
    void collectLateAnswer();
    void decodeReport(const QByteArray &rest);
    QString filePath(const QString &name) const;

    QString m_exchangeDir;
    QString m_fpid = QStringLiteral("1");
    int m_answerTimeout = 60000;

    QString pendingName;
    int fileCounter = 0;
    // Since when neither the request nor its answer is in the folder.
    QDateTime missingSince;
    QString lateName;
};
