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
    // The tables of documents and their links where the schema has none
    // yet, for statements that join them.
    bool ensureDocumentTables();
    // Completed documents with the ids first..last, for rows that must
    // belong to a stored document.
    bool addDocuments(int first, int last);
};

#define PAYMENTS_FIXTURE(var)                                                 \
    if (DbFixture::engineOfRow() == DbFixture::Mysql)                         \
        REQUIRE_MYSQL();                                                      \
    PaymentsFixture var(DbFixture::engineOfRow());                            \
    QVERIFY2(var.isValid(), qPrintable(var.error()))
