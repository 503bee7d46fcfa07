#pragma once

#include <QSqlDatabase>
#include <QString>

// The yearly number sequences of the document type codes. A number is
// drawn inside the transaction of the save that stores it: the counter row
// of the code and year stays locked until that save commits or rolls back,
// so two tills on one database never draw the same number, and a rolled
// back save gives its number back.
class DocumentNumbering
{
public:
    // The next number of the type code in the issue year, on the
    // connection's open transaction; 0 (with the reason in error) when a
    // query fails.
    static int draw(const QSqlDatabase &db, int typeCode, int year, QString *error);

    // Makes the counter row of the code and year when it does not exist yet,
    // on its own (the caller holds no transaction). Tills that make a
    // missing row inside their sales' transactions lock the gap where it
    // would be and can block each other; a row that exists before the
    // transaction is only ever locked by itself. Remembers the rows it
    // knows, so that it asks once per code and year in a run.
    static bool prepare(const QSqlDatabase &db, int typeCode, int year, QString *error);

    // "store.type.year.number": the code a numbered document carries.
    static QString code(const QString &storeCode, int typeId, int year, int number);
};
