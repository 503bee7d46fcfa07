#pragma once

#include <QString>

#include <functional>

class Document;
class QSqlDatabase;
class SqlTransaction;

// The transactions that record the cash document of a fiscal period: the
// deposit (type 9) that starts the day or the withdrawal (type 10) at its
// end. The period's deposit or withdrawal changes in the table, in the
// transaction that closes and numbers the document, never before: a
// deposit the fiscal device did not take counts in no period (the day's
// period is opened before the device is asked, with deposit 0) and uses
// no number.
//
// A document the fiscalizer has to register is first stored open and
// without a number, with its amount and the mark that the registration is
// under way (begin). The device's answer then closes it (finish) or sets it
// aside as not done (drop); either removes the mark. A document nobody has
// to register is closed at once (close).
class PeriodDocumentCommit
{
public:
    enum Result { Stored, Failed, AlreadyDone };
    // The fixed ids of the period's document types.
    static constexpr int depositTypeId = 9;
    static constexpr int withdrawalTypeId = 10;

    explicit PeriodDocumentCommit(const QString &logName);

    Result begin(Document *document, const QString &reference);
    Result finish(Document *document);
    Result close(Document *document);
    // Status "deleted", no number, the reason in its fiscal row.
    Result drop(Document *document, const QString &reason);

    QString error() const { return m_error; }

    // Whether the document is one of a fiscal period (by its type's fixed id).
    static bool isPeriodDocument(const Document *document);

private:
    // One transaction, run again while the server takes it back for a lock
    // (another till's transaction held a row it needed).
    Result inTransaction(const char *what, Document *document,
                         const std::function<Result(const QSqlDatabase &, SqlTransaction &)> &attempt);
    Result beginIn(Document *document, const QString &reference, const QSqlDatabase &db,
                   SqlTransaction &transaction);
    // finish (marked: the mark goes in the same transaction) and close.
    Result closeAndNumber(Document *document, bool marked);
    Result closeAndNumberIn(Document *document, bool marked, const QSqlDatabase &db, SqlTransaction &transaction);
    Result dropIn(Document *document, const QString &reason, const QSqlDatabase &db, SqlTransaction &transaction);
    // The period changed by its amount (its row locked first), then the
    // document numbered and closed.
    bool storeClosed(Document *document, const QSqlDatabase &db);
    bool storeAmount(Document *document);
    Result removeMark(Document *document, const QSqlDatabase &db);
    Result failed(Document *document, const QString &what, const QString &reason, bool saving);
    // After a commit that may have changed the period: the model reads
    // what the table holds.
    void periodCommitted();

    QString m_logName;
    QString m_error;
};
