#pragma once

#include "Fiscalizer.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class TicketPrinter;

// The e-fiscal front as the receipt header and footer see it: its codes
// as properties, nothing fiscalized.
class CodesFiscalizer : public Fiscalizer
{
    Q_OBJECT
    Q_PROPERTY(QString company MEMBER company)
    Q_PROPERTY(QString store MEMBER store)
    Q_PROPERTY(QString device MEMBER device)
    Q_PROPERTY(QString software MEMBER software)

public:
    using Fiscalizer::Fiscalizer;
    QString company;
    QString store;
    QString device;
    QString software;

public slots:
    void fiscalize(Document *) override {}
    void deposit(double) override {}
    void withdraw(double) override {}
    void openDrawer() override {}
    void sumReport(QDateTime, QDateTime) override {}
};

// Everything a printer writes, in order, one entry per write.
class WriteRecorder : public QObject
{
    Q_OBJECT
public:
    explicit WriteRecorder(TicketPrinter *printer);
    QList<QByteArray> writes;
    QByteArray all() const;
};
