#pragma once

#include "MasterFixture.h"

// A fresh database with the program's schema for the records a document
// owns (types, payments, installments, fiscal periods, access events), with
// no process-wide model of them or of master data left from an earlier test.
class PaymentsFixture : public MasterFixture
{
public:
    explicit PaymentsFixture(DbFixture::Engine engine);
    ~PaymentsFixture();

    // Deletes the process-wide models of document types, payment types,
    // terminals and fiscal periods.
    static void resetModels();
    // Documents with these ids (status "ok"), for the rows that point at
    // them; the tables of documents and their links are made where the
    // schema has none.
    bool addDocuments(const QList<int> &ids);
    // A link between two documents in a layer of the document graph.
    bool linkDocuments(int parentId, int childId, const QString &layer);
};

#define PAYMENTS_FIXTURE(var)                                                 \
    if (DbFixture::engineOfRow() == DbFixture::Mysql)                         \
        REQUIRE_MYSQL();                                                      \
    PaymentsFixture var(DbFixture::engineOfRow());                            \
    QVERIFY2(var.isValid(), qPrintable(var.error()))
