#pragma once

#include "OwnServer.h"

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class DocumentFixture;

// What the crash tests share: the till process they start and kill, a
// MariaDB server of their own, and the checks of what the database must
// hold after the till settled what it left.
namespace CrashRig {

extern const double initialStock;

// The till process: sells until it is killed ("till"), or settles what an
// earlier run left and ends ("settle"). Its database and journal come from
// the environment the rig gives it. Every sale it completes is reported on
// stdout as "done <id>"; the settlement as "settled" (the till then waits
// for a line on stdin before it sells) or "unsettled <reason>".
//
// "push" pushes the closed sales to the central server at CRASH_SYNC_URL,
// in batches of CRASH_PUSH_BATCH, and reports "pushed". With
// CRASH_KILL_AT_REPLY set to n it dies instead as the n-th reply has
// come, before anything of that reply is stored, or, with
// CRASH_KILL_AT_MARK set to k, as the k-th row of its marks is written.
int runTill(const QString &mode);
// The test executable runs as a till when started with "--till <mode>".
bool isTillRun(int argc, char **argv);

// The stock row the sales move, on a fixture's database.
bool prepare(DocumentFixture &db);

} // namespace CrashRig

// Starts, kills and settles till processes on the fixture's database and
// checks what the database holds afterwards.
class TillRig
{
public:
    TillRig(DocumentFixture &db, const QString &folder);
    // A till still running when the test ends early is killed with it.
    ~TillRig();

    // A till settles what the last run left and waits; go() lets it sell
    // (mode "till") or withdraw cash (mode "withdraw").
    QProcess *startTill(const QString &mode = QStringLiteral("till"),
                        const QProcessEnvironment &extra = QProcessEnvironment());
    bool waitSettled(QProcess *till, QString *why);
    void go(QProcess *till);
    // Reads what the till reported so far.
    void drain(QProcess *till);
    void stop(QProcess *till);
    bool settle(QString *why, const QProcessEnvironment &extra = QProcessEnvironment());
    // Runs a till in that mode until it ends on its own (or two minutes).
    struct Run {
        bool ended = false;
        bool killed = false;
        int exitCode = -1;
        QString output;
    };
    Run runToEnd(const QString &mode, const QProcessEnvironment &extra = QProcessEnvironment());
    // What the database must say after a settlement; empty when it does.
    QStringList faults();
    // The same for withdrawals: the periods hold each closed one once.
    QStringList withdrawalFaults();

    int reported() const { return m_reported.size(); }
    QList<int> reportedIds() const { return m_reported; }
    int closed();

private:
    QByteArray readLine(const QByteArray &raw);
    QStringList rows(const QString &sql);
    // The last lines of the fiscalizer's journal.
    QString journalEnd() const;

    DocumentFixture &m_db;
    QString m_folder;
    QProcessEnvironment m_env;
    QList<int> m_reported;
    QList<QProcess *> m_tills;
};
