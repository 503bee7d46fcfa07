#pragma once

#include "DocumentFixture.h"

#include <QList>
#include <QString>

class Document;

// The synchronising core's sales on DocumentFixture's database: type 15
// "Faktura" (always validated online), a stock row of item 1 in store 1
// and a local card "123".
namespace SyncSales {
// The rows the fixture adds to DocumentFixture's data.
extern const char *const data;
// An open sale of the type: one line of item 1 from stock row 1 and a
// cash payment of 12.10; owned by the caller.
Document *sale(int typeId, const QString &note = QString());
// That many sales of type 1 stored closed, as a completion leaves them
// before any push: their ids, oldest first; empty when one was not stored.
QList<int> closedSales(int count);
// The cashier the stand-in knows (5, "pera") signed in, and the transport
// at its defaults, before each test.
void signIn();
} // namespace SyncSales

#define SQLITE_SYNC_FIXTURE(var)                                              \
    DocumentFixture var{DbFixture::Sqlite};                                   \
    QVERIFY2(var.isValid(), qPrintable(var.error()));                         \
    QVERIFY2(var.exec(QString::fromUtf8(SyncSales::data)), qPrintable(var.error()))

#define SYNC_FIXTURE(var)                                                     \
    DOCUMENT_FIXTURE(var);                                                    \
    QVERIFY2(var.exec(QString::fromUtf8(SyncSales::data)), qPrintable(var.error()))
