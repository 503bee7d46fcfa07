// Saving documents on SQLite, each figure beside its floor:
//
// 1. A document growing to 500 lines, saved after every added line (merge,
//    totals, save): the time per line by tenths of the run and the rows each
//    save writes. Target: neither grows with the line count (the save
//    writes only the changed rows).
// 2. 10 000 complete saves of a new 5-line document with one payment,
//    beside the floor of inserting the same rows with prepared statements
//    in one plain transaction per document. Target: within 3x the floor.
//
//   bench_documentsave [lines] [documents]      defaults: 500 10000
#include "Baza.h"
#include "Document.h"
#include "DocumentFactory.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "ItemModel.h"
#include "PaymentTypeModel.h"
#include "Record.h"
#include "Shift.h"
#include "StoredTime.h"
#include "TaxModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVector>

#include <cstdio>
#include <memory>

namespace {

// What the point-of-sale core gives every new document.
class Factory : public DocumentFactory
{
public:
    void initDocument(Document *document) override
    {
        // Type 1 is the invoice row that fill() inserts into document_type; the two ids must stay
        // in step.
        document->setTypeId(1);
        document->setIssueDate(QDateTime::currentDateTime());
        document->setStatus(QStringLiteral("open"));
        document->setValue(QStringLiteral("active"), 3);
    }
};

bool run(QSqlQuery &query, const QString &statement)
{
    if (query.exec(statement))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(statement), qPrintable(query.lastError().text()));
    return false;
}

// Inserts the rows that the documents refer to, in one transaction. The ids are fixed, so it needs
// a fresh database and can run only once on it. A failed insert returns before the commit, and
// main() then ends the run.
bool fill(int items)
{
    QSqlDatabase db = Baza::instance()->database();
    db.transaction();
    QSqlQuery query(db);
    for (const char *statement :
         {"INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'A', 21, 0)",
          "INSERT INTO tax (id, name, percent, tax_group) VALUES (2, 'B', 7, 1)",
          "INSERT INTO document_type (id, name, type, customer, contact, item, stock, payment, code, report, fiscal, "
          "sync) VALUES (1, 'Racun', 'invoice', 0, 0, 1, -1, 1, 1, 0, 1, 1)",
          "INSERT INTO payment_type (id, name, fiscal_id) VALUES (1, 'Gotovina', 0)",
          "INSERT INTO user (id, name, username, password_hash) VALUES (1, 'Blagajnik', 'b', "
          "'00000000000000000000000000000000')",
          "INSERT INTO shift (id, user_id, active_user_id, start) VALUES (1, 1, 1, '2026-03-01 08:00:00')"}) {
        if (!run(query, QString::fromLatin1(statement)))
            return false;
    }
    // Item ids run from 1 without gaps, because growingDocument() and documentSaves() use their
    // line counter as the item id.
    query.prepare("INSERT INTO item (id, type_id, tax_id, code, name, price, measure) VALUES (?, 1, ?, ?, ?, ?, 'kom')");
    for (int id = 1; id <= items; ++id) {
        // The values bind by position, so these calls must keep the order of the placeholders: id,
        // tax_id, code, name, price.
        query.addBindValue(id);
        // Odd ids get tax 2 and even ids tax 1, so a document with several lines mixes both rates.
        query.addBindValue(1 + id % 2);
        query.addBindValue(QStringLiteral("A-%1").arg(id));
        query.addBindValue(QStringLiteral("Artikal %1").arg(id));
        // Prices repeat every 97 items: id 1 costs 2.36, id 96 costs 132.51 and id 97 is back at
        // 0.99.
        query.addBindValue(0.99 + (id % 97) * 1.37);
        if (!query.exec()) {
            std::fprintf(stderr, "item insert failed: %s\n", qPrintable(query.lastError().text()));
            return false;
        }
    }
    return db.commit();
}

// SQLite's total_changes() counts the rows inserted, updated or deleted on this connection since
// it opened. The difference between two calls is therefore the number of rows written in between.
// A failed query gives -1.
int changesSoFar()
{
    QSqlQuery query(Baza::instance()->database());
    return query.exec(QStringLiteral("SELECT total_changes()")) && query.next() ? query.value(0).toInt() : -1;
}

// Averages the half-open range from..to - 1; an empty range gives 0 instead of a division by zero.
double mean(const QVector<double> &values, int from, int to)
{
    double sum = 0;
    for (int i = from; i < to; ++i)
        sum += values.at(i);
    return to > from ? sum / (to - from) : 0;
}

// Sets only the item and the quantity; both callers hand the new object straight to merge().
DocumentItem *line(int itemId, double quantity)
{
    auto *l = new DocumentItem;
    l->setItemId(itemId);
    l->setQuantity(quantity);
    return l;
}

// 1: the growing document. Returns false when a save failed.
bool growingDocument(int lines, double *growth, double *rowGrowth)
{
    // Both vectors get one entry per added line, with line i at index i - 1.
    QVector<double> micros, rows;
    Document document;
    QElapsedTimer timer;
    for (int i = 1; i <= lines; ++i) {
        // Read before the timer starts, and again only after the time is taken, so the counting
        // queries are not part of the measured time.
        const int before = changesSoFar();
        timer.start();
        if (!document.documentItemModel()->merge(line(i, 1 + i % 3)))
            return false;
        // The results are not used; the calls are here so that computing the totals counts in the
        // time per line.
        document.total();
        document.taxTotal();
        if (!document.dbSave())
            return false;
        micros.append(timer.nsecsElapsed() / 1e3);
        rows.append(changesSoFar() - before);
    }
    // 500 lines give buckets of 50. With fewer than 10 lines the division gives 0, and the loop
    // below would never advance, hence the minimum of 1. A remainder gets a row of its own: 505
    // lines print an eleventh row, 501-505.
    const int bucket = qMax(1, lines / 10);
    std::printf("== SQLite: a document growing to %d lines, saved after every line\n", lines);
    std::printf("    lines        per line (merge + totals + save)   rows written per save\n");
    for (int from = 0; from < lines; from += bucket) {
        const int to = qMin(lines, from + bucket);
        std::printf("    %4d-%-4d    %10.1f us                       %6.2f\n", from + 1, to, mean(micros, from, to),
                    mean(rows, from, to));
    }
    *growth = mean(micros, lines - bucket, lines) / mean(micros, 0, bucket);
    *rowGrowth = mean(rows, lines - bucket, lines) / mean(rows, 0, bucket);
    std::printf("  growth, last tenth / first tenth: time %.2fx, rows %.2fx   (target: no growth, <= 1.5x)\n",
                *growth, *rowGrowth);
    return true;
}

// The floor of 2: the same rows inserted with prepared statements, one
// plain transaction per document.
double plainInserts(int documents)
{
    QSqlDatabase db = Baza::instance()->database();
    QSqlQuery doc(db), item(db), pay(db);
    // All three statements are prepared before the timer starts, so the floor holds only binding,
    // executing and the transactions.
    doc.prepare("INSERT INTO document (type_id, type, status, shift_id, issue_date, description, active) "
                "VALUES (1, 'invoice', 'open', 1, ?, '', 3)");
    item.prepare("INSERT INTO document_item (document_id, item_id, description, quantity, price, discount, "
                 "delivery, tax_id, tax_percent, tax_amount, discount_percent, total) "
                 "VALUES (?, ?, 'Artikal', ?, ?, 0, 0, 1, 21, ?, 0, ?)");
    pay.prepare("INSERT INTO payment (document_id, payment_type_id, type, price, received) VALUES (?, 1, 0, ?, ?)");
    QElapsedTimer timer;
    timer.start();
    for (int n = 0; n < documents; ++n) {
        db.transaction();
        doc.addBindValue(StoredTime::bound(db, QDateTime::currentDateTime()));
        doc.exec();
        // Taken right after the document insert, since the item inserts that follow would change
        // the last id.
        const QVariant id = doc.lastInsertId();
        for (int i = 1; i <= 5; ++i) {
            item.addBindValue(id);
            item.addBindValue(i);
            item.addBindValue(1);
            item.addBindValue(2.5);
            // The tax contained in a total of 2.5 at 21 %: 2.5 * 21 / 121 = 0.43.
            item.addBindValue(0.43);
            item.addBindValue(2.5);
            item.exec();
        }
        pay.addBindValue(id);
        // Five lines of 2.5 each.
        pay.addBindValue(12.5);
        pay.addBindValue(20);
        pay.exec();
        db.commit();
    }
    return timer.nsecsElapsed() / 1e3 / documents;
}

// 2: complete saves of new documents; only the save is timed.
double documentSaves(int documents, int *failed)
{
    double micros = 0;
    QElapsedTimer timer;
    PaymentType *cash = PaymentTypeModel::instance()->type(1);
    for (int n = 0; n < documents; ++n) {
        // The document is destroyed at the end of each round, after the time is added, so neither
        // building nor deleting it is measured.
        std::unique_ptr<Document> document(new Document);
        for (int i = 1; i <= 5; ++i)
            document->documentItemModel()->merge(line(i, 1));
        auto *payment = new DocumentPayment;
        payment->setPaymentType(cash);
        // total() must come after the five merges, so that the payment covers all the lines.
        payment->setPrice(document->total());
        payment->setReceived(20);
        document->documentPaymentModel()->addRow(payment);
        timer.start();
        // A failed save is counted and the run goes on; its time still enters the mean, but main()
        // then reports failure.
        if (!document->dbSave())
            ++*failed;
        micros += timer.nsecsElapsed() / 1e3;
    }
    return micros / documents;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    const int lines = argc > 1 ? QString(argv[1]).toInt() : 500;
    const int documents = argc > 2 ? QString(argv[2]).toInt() : 10000;

    QTemporaryDir dir;
    Baza::dbType = QStringLiteral("QSQLITE");
    Baza::dbName = dir.filePath(QStringLiteral("documents.db"));
    if (!Baza::instance()->database().isOpen()) {
        std::fprintf(stderr, "SQLite database did not open\n");
        return 1;
    }
    Record::loadSchema();
    // At least 5 items, even for a shorter growing document, because documentSaves() uses the item
    // ids 1 to 5.
    if (!fill(qMax(lines, 5)))
        return 1;
    // Called after fill(), so the rows are there, and before the measurements, so that any set-up
    // on first use stays out of them.
    ItemModel::instance();
    TaxModel::instance();
    Shift::instance();
    Factory factory;

    double growth = 0, rowGrowth = 0;
    if (!growingDocument(lines, &growth, &rowGrowth)) {
        std::fprintf(stderr, "a save of the growing document failed\n");
        return 1;
    }

    // Floor and saves alternate in chunks: the machine is shared, and both
    // then see the same load.
    double floorSum = 0, saveSum = 0;
    int failed = 0;
    const int chunk = 500;
    for (int done = 0; done < documents; done += chunk) {
        // The last chunk may be shorter: 1200 documents run as 500, 500 and 200.
        const int n = qMin(chunk, documents - done);
        // Both functions return a mean per document. Multiplying by n restores the chunk's total,
        // so a short last chunk weighs only as much as its documents: 500 at 100 us and 200 at 170
        // us average 120 us, not 135.
        floorSum += plainInserts(n) * n;
        saveSum += documentSaves(n, &failed) * n;
    }
    const double floor = floorSum / documents;
    const double save = saveSum / documents;
    const double ratio = save / floor;
    std::printf("== SQLite: %d complete saves of a 5-line document with one payment \n",
                documents);
    std::printf("    per document: save %.1f us, floor (plain inserts, one transaction each) %.1f us: %.2fx "
                "(target: <= 3x)\n",
                save, floor, ratio);
    if (failed)
        std::printf("    FAILED saves: %d\n", failed);
    // Exit code 0 needs every save to succeed and all targets to hold. A missed target or a failed
    // save here gives 2, while trouble in the set-up or in the growing document has already
    // returned 1.
    return failed == 0 && growth <= 1.5 && rowGrowth <= 1.5 && ratio <= 3 ? 0 : 2;
}
