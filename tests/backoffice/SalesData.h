#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

class MasterFixture;

// A small period of sales on a fresh database, for the views and reports
// over documents. Types: 1 "Racun" (fiscal sale, invoice), 2 "Predracun"
// (not fiscal), 9 "Depozit" (cash deposit), 10 "Isplata" (withdrawal).
// Payment types: 1 "Gotovina" (cash), 2 "Kartica" (card). Stores 10, 11.
namespace SalesData {
extern const QDateTime day;   // 2026-01-10 00:00
// One statement with its values bound in order; false (logged) on failure.
bool run(const QString &sql, const QVariantList &values);
bool addMaster(MasterFixture &db);
bool addDocument(int id, int typeId, const char *status, int store, const QDateTime &issued);
bool addPayment(int documentId, int paymentTypeId, double price);
bool addLine(int documentId, double quantity, double price, double discount, double total);
bool addFiscal(int documentId, double amount, const char *code, const char *signature = nullptr);
QString cells(const class QAbstractItemModel &model);
}
