/*
 * Fills a database with a small fixed store and builds sales that fit it. The two halves are tied
 * by ids and prices written out in both: sale() refers to items, stock rows and a payment type by
 * the numbers seed() gives them, and works out its total from the same price formula. So seed()
 * has to run first, and a change to its rows has to be repeated in sale().
 */
#include "SalesSetup.h"

#include "Baza.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "Fiscal.h"
#include "PaymentTypeModel.h"
#include "Shift.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

// Stops at the first statement that fails and leaves the rows before it in place, as no
// transaction is opened here. The error text is set only then, and the pointer must not be null.
bool SalesSetup::seed(QString *error)
{
    // The digits in the format are taken literally, so this is one second past midnight today and
    // the shifts start before the sales of the day.
    const QString today = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd 00:00:01"));
    QStringList statements{
        QStringLiteral("INSERT INTO subject (id, name, code, type_id) VALUES (1, 'Prodavnica', 'P01', 1)"),
        QStringLiteral("INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'PDV 21', 21, 0)"),
        QStringLiteral("INSERT INTO user (id, username, name, password_hash) VALUES (7, 'marko', 'Marko', '00000000000000000000000000000000')"),
        QStringLiteral("INSERT INTO payment_type (id, name, fiscal_id, client, contact, installment) "
                       "VALUES (1, 'Gotovina', 0, 0, 0, 0)"),
        QStringLiteral("INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, "
                       "code, report, fiscal, sync) VALUES (1, 'Račun', 'invoice', NULL, 0, 0, 1, -1, 1, 1, 0, 1, 0)"),
        QStringLiteral("INSERT INTO shift (id, user_id, active_user_id, start) VALUES (1, 7, 7, '%1')").arg(today),
        QStringLiteral("INSERT INTO fiscal_closure (id, started_at, total) VALUES (1, '%1', 0)").arg(today),
    };
    // One shift per till ("K1" … "K8"), newer than the shared one.
    for (int t = 1; t <= 8; ++t)
        statements << QStringLiteral("INSERT INTO shift (id, user_id, active_user_id, start, till) "
                                     "VALUES (%1, 7, 7, '%2', 'K%3')")
                          .arg(10 + t)
                          .arg(today)
                          .arg(t);
    // Prices run from 2.5 for item 1 to 6.5 for item 5.
    for (int i = 1; i <= 5; ++i) {
        statements << QStringLiteral("INSERT INTO item (id, type_id, tax_id, code, name, price) "
                                     "VALUES (%1, 1, 1, 'A%1', 'Artikal %1', %2)")
                          .arg(i)
                          .arg(1.5 + i);
        // The stock row gets its item's id, which sale() counts on. At 5 pieces a sale, item 5
        // would last 200000 sales.
        statements << QStringLiteral("INSERT INTO item_stock (id, subject_id, item_id, quantity) "
                                     "VALUES (%1, 1, %1, 1000000)")
                          .arg(i);
    }
    QSqlQuery query(Baza::instance()->database());
    for (const QString &statement : statements) {
        if (!query.exec(statement)) {
            *error = statement + QStringLiteral(": ") + query.lastError().text();
            return false;
        }
    }
    return true;
}

// Has to follow seed(), which inserts the shifts.
void SalesSetup::loadModels()
{
    Shift::instance()->loadLast();
}

// The document is created without a parent and handed to the caller.
Document *SalesSetup::sale()
{
    auto *document = new Document;
    document->init();
    double total = 0;
    for (int i = 1; i <= 5; ++i) {
        auto *line = new DocumentItem;
        line->setItemId(i);
        line->setItemStockId(i);
        line->setQuantity(i);
        document->documentItemModel()->merge(line);
        // Quantity times seed()'s price: 2.5 + 7 + 13.5 + 22 + 32.5 = 77.5.
        total += i * (1.5 + i);
    }
    auto *cash = new DocumentPayment;
    cash->setPaymentType(PaymentTypeModel::instance()->type(1));
    // Price and received are the same amount, so the cash covers the sale exactly and there is no
    // change.
    cash->setPrice(total);
    cash->setReceived(total);
    document->documentPaymentModel()->addRow(cash);
    return document;
}

InstantFiscalizer::InstantFiscalizer(QObject *parent)
    : Fiscalizer(parent)
{
}

void InstantFiscalizer::fiscalize(Document *document)
{
    // Set before the call returns, with no device to wait for. The document needs its code by now,
    // or the signature is a bare "SIG-".
    document->fiscal()->setSignature(QStringLiteral("SIG-") + document->code());
}
