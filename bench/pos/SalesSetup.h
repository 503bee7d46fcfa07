#pragma once

#include "Fiscalizer.h"

#include <QString>

class Document;

// What the sales benchmarks share: the master data of one store (five
// stock goods with stock rows, a cash payment, a fiscal numbered sales
// type, the shift and today's fiscal period), one sale of five lines and
// one payment, and a fiscalizer that signs at once.
namespace SalesSetup {
// Runs the seed statements on the program's connection.
bool seed(QString *error);
// A new sale of five lines (one per item) and one cash payment.
Document *sale();
// Loads the process-wide models and the current shift the core reads.
void loadModels();
} // namespace SalesSetup

class InstantFiscalizer : public Fiscalizer
{
    Q_OBJECT

public:
    explicit InstantFiscalizer(QObject *parent = nullptr);

public slots:
    void fiscalize(Document *document) override;
    void deposit(double) override {}
    void withdraw(double) override {}
    void openDrawer() override {}
    void sumReport(QDateTime, QDateTime) override {}
};
