#pragma once

#include "DocumentFixture.h"
#include "Fiscalizer.h"

#include <QScopedPointer>

class PosCore;
class Retail;

// Chooses this row in the next pick list (-1: "Poništi izbor") and confirms;
// cancels it when cancel is set.
void pickListRow(int row, bool cancel = false);

// A fiscalizer that makes every sale fiscal at once with a running number;
// told otherwise, its device refuses the receipt or never answers (asked
// again, it says the same).
class TestFiscalizer : public Fiscalizer
{
    Q_OBJECT

public:
    using Fiscalizer::Fiscalizer;
    int fiscalized = 0;
    enum Device { Issues, Refuses, Silent };
    Device device = Issues;

    QString receiptReference(Document *document) override;
    Receipt findReceipt(Document *document, const QString &reference, const QDateTime &since) override;

public slots:
    void fiscalize(Document *document) override;
    void deposit(double) override {}
    void withdraw(double) override {}
    void openDrawer() override {}
    void sumReport(QDateTime, QDateTime) override {}
};

// The documents' fixture (SQLite unless an engine is named) plus a
// point-of-sale core, a test fiscalizer and the sales screen, on the
// fixture's fiscal day with an open period and the core's first open
// document on screen.
class SaleFixture
{
public:
    explicit SaleFixture(DbFixture::Engine engine = DbFixture::Sqlite);
    ~SaleFixture();

    bool isValid() const { return m_valid; }
    DocumentFixture &db() { return *m_db; }
    PosCore *core() const { return m_core.data(); }
    Retail *screen() const { return m_screen.data(); }
    TestFiscalizer *fiscalizer() const { return m_fiscalizer.data(); }

    // Types the text into the search line and presses Enter.
    void scan(const QString &text);
    // The core and the screen made anew on the same database, as after the
    // program was stopped and started again.
    void restart();

private:
    QScopedPointer<DocumentFixture> m_db;
    QScopedPointer<TestFiscalizer> m_fiscalizer;
    QScopedPointer<PosCore> m_core;
    QScopedPointer<Retail> m_screen;
    bool m_valid = false;
};

// The sale of the current data row's engine, skipping MariaDB rows without
// a server.
#define ENGINE_SALE_FIXTURE(var)                                              \
    if (DbFixture::engineOfRow() == DbFixture::Mysql)                         \
        REQUIRE_MYSQL();                                                      \
    SaleFixture var(DbFixture::engineOfRow());                                \
    QVERIFY2(var.isValid(), qPrintable(var.db().error()))
