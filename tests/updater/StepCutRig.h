#pragma once

#include "SecondSession.h"
#include "TestEnv.h"

#include <QMap>
#include <QScopedPointer>
#include <QString>
#include <QStringList>

// A database on the test MariaDB that the built-in upgrade steps are run
// over and cut in, and a second one that keeps its state before the step
// under test: before each cut the tables the step changes are put back from
// there, so that a cut costs a few tables, not a whole chain.
class StepCutRig
{
public:
    // The work database holds `script` (run by the mariadb client).
    explicit StepCutRig(const QByteArray &script);
    ~StepCutRig();
    StepCutRig(const StepCutRig &) = delete;
    StepCutRig &operator=(const StepCutRig &) = delete;

    bool isValid() const { return m_valid; }
    QString name() const { return m_work.name(); }
    QString savedName() const { return m_saved.name(); }

    // Every table of the work database with its layout (columns, keys,
    // foreign keys, engine and collation) and its rows, as text by table.
    // The time a version was recorded is left out: it is the clock's.
    QMap<QString, QString> state();
    // The tables whose text differs between two states, or that only one has.
    static QStringList changed(const QMap<QString, QString> &before, const QMap<QString, QString> &after);
    // What differs, line by line, for a failure message.
    static QString difference(const QMap<QString, QString> &got, const QMap<QString, QString> &expected);

    // Copies tables of the work database into the saved one (a table the
    // work database lacks is dropped there), and back.
    bool save(const QStringList &tables);
    bool restore(const QStringList &tables);
    // Statements on the work database, outside the program's connection.
    bool exec(const QStringList &statements);
    // Ends a connection of the program and waits until the server let it go.
    bool kill(unsigned long connection);

private:
    bool copy(const QString &from, const QString &to, const QStringList &tables);
    QStringList rows(const QString &sql, const QStringList &values = {});

    TestEnv::MysqlDatabase m_work{QStringLiteral("cut")};
    TestEnv::MysqlDatabase m_saved{QStringLiteral("before")};
    // The rig's own client session, in the work database.
    SecondSession m_session{m_work.name()};
    bool m_valid = false;
};
