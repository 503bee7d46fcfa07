/*
 * Keeps a work database and a second one with earlier copies of its tables, both reached through
 * one client session that normally stays in the work database. The constructor fills the work
 * database from the script, and isValid() has to hold before the other calls make sense. state()
 * turns layout and rows into text by table, and changed() and difference() compare two such
 * states. save() and restore() are the same copy in opposite directions.
 */
#include "StepCutRig.h"

#include <QDebug>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

QString quoted(const QString &name)
{
    // A backtick inside a name is doubled, so a`b becomes `a``b` and cannot end the quoting early.
    return QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`');
}

QString text(const QVariant &value)
{
    // Keeps a null apart from an empty string, which would otherwise look alike in the state text.
    return value.isNull() ? QStringLiteral("NULL") : value.toString();
}

} // namespace

StepCutRig::StepCutRig(const QByteArray &script)
{
    if (!m_work.isValid() || !m_saved.isValid() || !m_session.isOpen())
        return;
    int code = -1;
    TestEnv::run(QStringLiteral("mariadb"), TestEnv::mariadbClientArgs(m_work.name()), script, &code);
    // The server converts TIMESTAMP values to the session's zone, so a fixed zone keeps their text
    // the same whatever zone the server runs in.
    m_valid = code == 0 && exec({QStringLiteral("SET time_zone = '+00:00'")});
}

StepCutRig::~StepCutRig() = default;

bool StepCutRig::exec(const QStringList &statements)
{
    // Stops at the first failure; statements that ran before it are not taken back here.
    for (const QString &statement : statements) {
        if (!m_session.exec(statement))
            return false;
    }
    return true;
}

QStringList StepCutRig::rows(const QString &sql, const QStringList &values)
{
    QSqlQuery query(m_session.db());
    query.setForwardOnly(true);
    query.prepare(sql);
    // The values fill the question marks in list order, so the list must match the placeholders of
    // the query.
    for (const QString &value : values)
        query.addBindValue(value);
    QStringList result;
    if (!query.exec()) {
        qWarning() << "step cut rig:" << sql << query.lastError().text();
        // The reason travels with the state: a failure message shows it
        // even where the log is captured.
        return {QStringLiteral("<query failed: %1>").arg(query.lastError().text())};
    }
    const int columns = query.record().count();
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < columns; ++i)
            fields << text(query.value(i));
        result << fields.join(QLatin1Char('\t'));
    }
    return result;
}

QMap<QString, QString> StepCutRig::state()
{
    QMap<QString, QStringList> lines;
    const QString schema = m_work.name();
    // Each part of the layout is one query over all tables; its first field
    // names the table the line belongs to.
    const QStringList layout[] = {
        rows(QStringLiteral("SELECT TABLE_NAME, 'table', ENGINE, TABLE_COLLATION FROM information_schema.TABLES"
                            " WHERE TABLE_SCHEMA = ? ORDER BY 1"),
             {schema}),
        rows(QStringLiteral("SELECT TABLE_NAME, 'column', ORDINAL_POSITION, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE,"
                            " COLUMN_DEFAULT, COLLATION_NAME, EXTRA FROM information_schema.COLUMNS"
                            " WHERE TABLE_SCHEMA = ? ORDER BY 1, 3"),
             {schema}),
        rows(QStringLiteral("SELECT TABLE_NAME, 'key', INDEX_NAME, NON_UNIQUE, SEQ_IN_INDEX, COLUMN_NAME"
                            " FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = ? ORDER BY 1, 3, 5"),
             {schema}),
        rows(QStringLiteral("SELECT k.TABLE_NAME, 'foreign key', k.CONSTRAINT_NAME, k.COLUMN_NAME,"
                            " k.REFERENCED_TABLE_NAME, k.REFERENCED_COLUMN_NAME, r.UPDATE_RULE, r.DELETE_RULE"
                            " FROM information_schema.KEY_COLUMN_USAGE k JOIN information_schema.REFERENTIAL_CONSTRAINTS r"
                            " ON r.CONSTRAINT_SCHEMA = k.CONSTRAINT_SCHEMA AND r.TABLE_NAME = k.TABLE_NAME"
                            " AND r.CONSTRAINT_NAME = k.CONSTRAINT_NAME"
                            " WHERE k.TABLE_SCHEMA = ? ORDER BY 1, 3, k.ORDINAL_POSITION"),
             {schema}),
    };
    for (const QStringList &part : layout) {
        // The text before the first tab is the table name and becomes the key. The message of a
        // failed query has no table in front, so it ends up under a key of its own and stays
        // visible in the state.
        for (const QString &line : part)
            lines[line.section(QLatin1Char('\t'), 0, 0)] << line;
    }
    const QStringList tables = lines.keys();
    for (const QString &table : tables) {
        if (table == QLatin1String("migration")) {
            // Only the version is read, and the continue keeps the general query below from adding
            // the apply time, which would differ from run to run.
            lines[table] << rows(QStringLiteral("SELECT version FROM migration ORDER BY 1"));
            continue;
        }
        QSqlQuery probe(m_session.db());
        // LIMIT 0 fetches no rows but still tells the number of columns. Three columns give ORDER
        // BY 1, 2, 3, which puts the rows in a repeatable order without knowing the table's key.
        const int columns = probe.exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(quoted(table))) ? probe.record().count() : 0;
        QStringList order;
        for (int i = 1; i <= columns; ++i)
            order << QString::number(i);
        lines[table] << rows(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(quoted(table), order.join(QLatin1String(", "))));
    }
    QMap<QString, QString> result;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        result.insert(it.key(), it.value().join(QLatin1Char('\n')));
    return result;
}

QStringList StepCutRig::changed(const QMap<QString, QString> &before, const QMap<QString, QString> &after)
{
    QSet<QString> names;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // A table that is gone from the later state reads as an empty string here. That differs
        // from any text state() builds, since a table there has at least one line.
        if (after.value(it.key()) != it.value())
            names.insert(it.key());
    }
    // Adds the tables that only the later state has; the first loop walks the earlier one and
    // cannot see them.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()))
            names.insert(it.key());
    }
    QStringList sorted(names.cbegin(), names.cend());
    sorted.sort();
    return sorted;
}

// Goes through the changed tables and looks up each line of one side in the other. If the row "1
// a" was expected and "1 b" was found, the result is "missing: 1 a" followed by "extra: 1 b".
QString StepCutRig::difference(const QMap<QString, QString> &got, const QMap<QString, QString> &expected)
{
    QStringList text;
    for (const QString &table : changed(expected, got)) {
        const QStringList mine = got.value(table).split(QLatin1Char('\n'));
        const QStringList theirs = expected.value(table).split(QLatin1Char('\n'));
        for (const QString &line : theirs) {
            if (!mine.contains(line))
                text << QStringLiteral("missing: ") + line;
        }
        for (const QString &line : mine) {
            if (!theirs.contains(line))
                text << QStringLiteral("extra:   ") + line;
        }
        if (mine.size() == theirs.size() && text.isEmpty())
            text << QStringLiteral("order:   ") + table;
    }
    return text.join(QLatin1Char('\n'));
}

// Drops the listed tables in the target, then builds each one again from the source's own CREATE
// statement and fills it with the source's rows. After a failure the remaining tables are skipped,
// but the session is still set back at the end.
bool StepCutRig::copy(const QString &from, const QString &to, const QStringList &tables)
{
    // The copy's own foreign keys name tables of its own database, as the
    // original's do; checks are off while tables come and go.
    if (!exec({QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"), QStringLiteral("USE %1").arg(quoted(to))}))
        return false;
    // All go before any comes back: foreign key names are the database's,
    // and a renamed table's old copy still holds them.
    bool ok = true;
    for (const QString &table : tables)
        ok = ok && exec({QStringLiteral("DROP TABLE IF EXISTS ") + quoted(to) + QLatin1Char('.') + quoted(table)});
    for (const QString &table : tables) {
        const QString source = quoted(from) + QLatin1Char('.') + quoted(table);
        const QString target = quoted(to) + QLatin1Char('.') + quoted(table);
        const QStringList exists = rows(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES"
                                                       " WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ?"),
                                        {from, table});
        // A table the source lacks has already been dropped in the target and is simply not made
        // again. This is how restore() removes a table that the step under test created.
        if (!ok || exists != QStringList{QStringLiteral("1")})
            continue;
        QSqlQuery show(m_session.db());
        // The second column of SHOW CREATE TABLE is the statement. It names the table without a
        // database, so the table lands in the one chosen by USE above. The new table has the same
        // columns in the same order, which SELECT * relies on.
        ok = show.exec(QStringLiteral("SHOW CREATE TABLE ") + source) && show.next()
             && exec({show.value(1).toString(), QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(target, source)});
    }
    // The call stands left of && ok so that it runs even after a failure; otherwise the session
    // would stay in the other database with its foreign key checks off.
    return exec({QStringLiteral("USE %1").arg(quoted(m_work.name())), QStringLiteral("SET FOREIGN_KEY_CHECKS = 1")}) && ok;
}

bool StepCutRig::save(const QStringList &tables)
{
    return copy(m_work.name(), m_saved.name(), tables);
}

bool StepCutRig::restore(const QStringList &tables)
{
    // The saved tables are only read here, so one save() serves any number of restores.
    return copy(m_saved.name(), m_work.name(), tables);
}

bool StepCutRig::kill(unsigned long connection)
{
    return m_session.killConnection(qint64(connection));
}
