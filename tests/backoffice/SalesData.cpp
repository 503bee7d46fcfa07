/*
 * Fills a test database with shop sales and turns a table model into one line of text that a test
 * can compare. The row helpers build an INSERT and hand it to run(), which works on the
 * application's default connection, so a fixture must have opened that first. addMaster() instead
 * goes through the fixture it is given and supplies the items, types and payment types that the
 * later rows refer to by id. Failures come back as false, so calls can be chained with &&.
 */
#include "SalesData.h"

#include "MasterFixture.h"
#include "StoredTime.h"

#include <QAbstractItemModel>
#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace SalesData {

const QDateTime day(QDate(2026, 1, 10), QTime(0, 0));

// Three statements travel in one string, which is why this uses the fixture's exec() and not
// run(), which prepares a single statement.
bool addMaster(MasterFixture &db)
{
    return db.exec(
        "INSERT INTO subject (id, name) VALUES (10, 'Radnja A'), (11, 'Radnja B');"
        "INSERT INTO item (id, code, name, price) VALUES (1, 'A1', 'Artikal', 10);"
        "INSERT INTO document_type (id, name, type, customer, stock, payment, code, report, fiscal, sync) VALUES"
        " (1, 'Racun', 'invoice', 0, 1, 1, 1, 0, 3, 1), (2, 'Predracun', 'estimate', 0, 0, 0, 2, 0, 0, 1),"
        " (9, 'Depozit', 'deposit', 0, 0, 0, 9, 0, 1, 0), (10, 'Isplata', 'withdraw', 0, 0, 0, 10, 0, 2, 0);"
        "INSERT INTO payment_type (id, name, fiscal_id) VALUES (1, 'Gotovina', 0), (2, 'Kartica', 3)");
}

bool run(const QString &sql, const QVariantList &values)
{
    QSqlQuery query;
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        qWarning() << query.lastError().text() << sql;
        return false;
    }
    return true;
}

bool addDocument(int id, int typeId, const char *status, int store, const QDateTime &issued)
{
    // Indexed by type id, so typeId must lie in 0 to 10: 1 gives "invoice", 9 gives "deposit", and
    // 3 to 8 give an empty kind.
    static const char *kinds[] = {"", "invoice", "estimate", "", "", "", "", "", "", "deposit", "withdraw"};
    return run(QStringLiteral("INSERT INTO document (id, type_id, type, status, supplier_id, issue_date) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               {id, typeId, QString::fromLatin1(kinds[typeId]), QString::fromLatin1(status), store,
                StoredTime::bound(QSqlDatabase::database(), issued)});
}

bool addPayment(int documentId, int paymentTypeId, double price)
{
    return run(QStringLiteral("INSERT INTO payment (document_id, payment_type_id, type, price) VALUES (?, ?, 0, ?)"),
               {documentId, paymentTypeId, price});
}

// The total is stored as given and not computed, so a caller has to keep it consistent: 1.5 × 10
// less 1 is passed as 14.
bool addLine(int documentId, double quantity, double price, double discount, double total)
{
    return run(QStringLiteral("INSERT INTO document_item (document_id, item_id, description, quantity, price, "
                              "discount, total) VALUES (?, 1, 'Artikal', ?, ?, ?, ?)"),
               {documentId, quantity, price, discount, total});
}

bool addFiscal(int documentId, double amount, const char *code, const char *signature)
{
    // A null pointer is bound as SQL NULL, which differs from an empty string.
    return run(QStringLiteral("INSERT INTO fiscal (document_id, amount, code, signature) VALUES (?, ?, ?, ?)"),
               {documentId, amount, code ? QVariant(QString::fromLatin1(code)) : QVariant(QVariant::String),
                signature ? QVariant(QString::fromLatin1(signature)) : QVariant(QVariant::String)});
}

// Columns are joined by "|" and rows by ";", so two rows of two columns read "1|12.5;2|-".
QString cells(const QAbstractItemModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList values;
        for (int column = 0; column < model.columnCount(); ++column) {
            const QVariant value = model.index(row, column).data();
            bool number = false;
            // Text such as "10" converts too, so the type is checked as well and strings keep
            // their exact form. Null is tested first, or a null number would print as 0. Numbers
            // are rounded to two decimals: 2.499 becomes 2.5.
            const double d = value.toDouble(&number);
            if (value.isNull())
                values << QStringLiteral("-");
            else if (number && value.type() != QVariant::String)
                values << QString::number(std::round(d * 100) / 100);
            else
                values << value.toString();
        }
        rows << values.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(';'));
}

} // namespace SalesData
