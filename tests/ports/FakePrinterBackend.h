#pragma once

#include "PrinterBackend.h"

#include <QList>
#include <QStringList>

// A printer queue that records every step and can refuse any of them.
class FakePrinterBackend : public PrinterBackend
{
public:
    struct Job {
        QString printer;
        QString documentName;
        QString dataType;
        QByteArray data;
        bool finished = false;
    };

    bool openPrinter(const QString &name) override;
    bool startDocument(const QString &documentName, const QString &dataType) override;
    bool startPage() override;
    qint64 writeData(const QByteArray &data) override;
    bool endPage() override;
    bool endDocument() override;
    void closePrinter() override;
    QString errorText() const override { return QStringLiteral("refused"); }

    QStringList queues{QStringLiteral("Ticket")};
    QString failAt;          // name of the step to refuse
    qint64 takeAtMost = -1;  // a queue that takes only part of the bytes
    QStringList steps;
    QList<Job> jobs;

private:
    QString m_printer;
};
