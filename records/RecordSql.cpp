// Loading a record from its table and writing it back.
#include "Record.h"

#include "Baza.h"
#include "SecretColumns.h"
#include "SqlCondition.h"
#include "SqlQuery.h"
#include "StatementCache.h"
#include "StoredTime.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTime>

#include <memory>

namespace {

const QString sqliteDriver = QStringLiteral("QSQLITE");
const QString postgresDriver = QStringLiteral("QPSQL");

// Display names of tables for log lines. The database service gives them
// once it has its table names; until then the record layer knows the few.
template<typename B>
auto translatedName(B *service, const QString &table, int) -> decltype(service->trTableName(table))
{
    return service->trTableName(table);
}

// The fallback for a service without trTableName: the other overload then drops out of overload
// resolution, and this one takes the 0 converted to long.
template<typename B>
QString translatedName(B *, const QString &table, long)
{
    static const QMap<QString, QString> names{
        {"access_record", "Access Record"}, {"document", "Document"}, {"document_item", "Document Item"},
        {"fiscal_closure", "Fiscal Closure"}, {"item", "Item"}, {"collection", "Item Group"},
        {"language", "Language"}, {"object", "Object"}, {"payment", "Payment"}, {"property", "Property"},
        {"script", "Script"}, {"sequence", "Sequence"}, {"subject", "Subject"}, {"tax", "Tax"},
        {"translation", "Translation"}, {"user", "User"}, {"shift", "Shift"}, {"variable", "Variable"}};
    static const QList<QPair<QString, QString>> endings{
        {"_graph", " [Graph]"}, {"_history", " [History]"}, {"_property", " [Property]"},
        {"_translation", " [Translation]"}};
    // The ending is cut off and the rest looked up: item_history gives base item and so "Item
    // [History]". A base that is not in the map keeps its raw name, so stock_graph gives "stock
    // [Graph]".
    for (const auto &ending : endings) {
        if (table.endsWith(ending.first)) {
            const QString base = table.left(table.size() - ending.first.size());
            return names.value(base, base) + ending.second;
        }
    }
    return names.value(table, table);
}

QString displayName(const QString &table)
{
    // The literal 0 is an int, so the overload that asks the service is the better match whenever
    // it compiles.
    return translatedName(Baza::instance(), table, 0);
}

} // namespace

// ---------------------------------------------------------------- loading

Record *Record::fromSqlRecord(const QSqlRecord &row)
{
    // The row replaces everything held before: columns it does not carry are gone afterwards, and
    // pending changes are dropped. Validation messages are left alone.
    m_changes.clear();
    m_values.clear();
    // Date-times become local time here, whatever form the driver gives
    // them in: everything above the record layer sees them so.
    const QSet<QString> dateTimes = dateTimeColumns(m_tableName);
    for (int i = 0; i < row.count(); ++i) {
        const QString name = row.fieldName(i);
        // NULL becomes an invalid variant, whatever type the driver gives it. The column still
        // gets its entry below, so contains() can tell a NULL column from one that was not
        // selected.
        QVariant value = row.isNull(i) ? QVariant() : row.value(i);
        const bool driverDateTime = value.userType() == QMetaType::QDateTime;
        if (value.isValid() && (driverDateTime || dateTimes.contains(name))) {
            // A driver hands over a QDateTime only from MariaDB; the
            // connection's kind is the program's, known without asking it.
            const QDateTime local = StoredTime::read(driverDateTime ? Baza::dbType : QString(), value);
            // What cannot be read stays as it is: nothing stored is lost.
            if (local.isValid())
                value = local;
        }
        m_values.insert(name, value);
    }
    m_state = InStep;
    return this;
}

// Takes only the first row, which under the callers' ORDER BY id DESC is the match with the
// highest id. When nothing is found the old values stay in memory and only the state tells that
// the row is not stored.
void Record::loadFirstRow(QSqlQuery &query, bool executed, const QString &what, const QString &statement)
{
    if (executed && query.next()) {
        fromSqlRecord(query.record());
        m_state = InStep;
        return;
    }
    qWarning() << m_tableName << what << "not found" << statement << query.lastError().text();
    // A failed SELECT says nothing about the row: keeping the state stops a
    // later save from turning an update into a duplicate insert.
    if (executed)
        m_state = New;
}

void Record::dbLoad(int id)
{
    QSqlDatabase db = Baza::instance()->database();
    QSqlQuery query = sqlQuery(db);
    query.setForwardOnly(true);
    // The id is a number turned into digits, so it can stand in the text without binding.
    const QString statement = QStringLiteral("SELECT * FROM ") + m_tableName + QStringLiteral(" WHERE ID = ")
                              + QString::number(id);
    const bool executed = query.exec(statement);
    if (executed && query.next()) {
        fromSqlRecord(query.record());
        m_state = InStep;
        return;
    }
    qWarning() << m_tableName << id << "not found" << statement << query.lastError().text();
    // Only a SELECT that ran and found nothing proves that the row is missing; after a failed one
    // the state stays, as in loadFirstRow.
    if (executed)
        m_state = New;
}

void Record::dbLoadWhere(const QString &condition)
{
    QSqlDatabase db = Baza::instance()->database();
    QSqlQuery query = sqlQuery(db);
    query.setForwardOnly(true);
    // The condition goes into the statement as it stands, so it must be complete SQL with its
    // values already quoted.
    const QString statement = QStringLiteral("SELECT * FROM ") + m_tableName + QStringLiteral(" WHERE ") + condition
                              + QStringLiteral(" ORDER BY id DESC");
    const bool executed = query.exec(statement);
    loadFirstRow(query, executed, condition, statement);
}

void Record::dbLoadWhere(const QString &condition, const QVariantList &values)
{
    QSqlDatabase db = Baza::instance()->database();
    QSqlQuery query = sqlQuery(db);
    query.setForwardOnly(true);
    const QString statement = QStringLiteral("SELECT * FROM ") + m_tableName + QStringLiteral(" WHERE ") + condition
                              + QStringLiteral(" ORDER BY id DESC");
    bool executed = query.prepare(statement);
    if (executed) {
        // Values go to the placeholders by position, so the list needs one value for each "?" and
        // in the same order.
        for (const QVariant &v : values)
            query.addBindValue(v);
        executed = execQuery(query);
    }
    loadFirstRow(query, executed, condition, statement);
}

void Record::dbLoadWhere(const SqlCondition &condition)
{
    QSqlDatabase db = Baza::instance()->database();
    QSqlQuery query = sqlQuery(db);
    query.setForwardOnly(true);
    const QString where = condition.toSql(db);
    const QString statement = QStringLiteral("SELECT * FROM ") + m_tableName + QStringLiteral(" WHERE ") + where
                              + QStringLiteral(" ORDER BY id DESC");
    bool executed = query.prepare(statement);
    if (executed) {
        // Binding has to follow prepare, which discards earlier bindings. The text from toSql and
        // the values bound here come from the same condition and must agree in order.
        condition.bindValues(query);
        executed = execQuery(query);
    }
    loadFirstRow(query, executed, where, statement);
}

void Record::dbLoadLast()
{
    QSqlDatabase db = Baza::instance()->database();
    QSqlQuery query = sqlQuery(db);
    query.setForwardOnly(true);
    // On an empty table MAX(ID) is NULL, and a comparison with NULL matches no row, so the query
    // succeeds with no result.
    const QString statement = QStringLiteral("SELECT * FROM ") + m_tableName
                              + QStringLiteral(" WHERE ID = (SELECT MAX(ID) FROM ") + m_tableName + QStringLiteral(")");
    if (!query.exec(statement)) {
        qWarning() << m_tableName << "Greska odabira poslednjeg unosa" << query.lastError().text();
        return;
    }
    if (query.next()) {
        fromSqlRecord(query.record());
        return;
    }
    // Unlike loadFirstRow, this leaves both the values and the state as they were when there is no
    // row.
    qWarning() << m_tableName << " last record not found" << query.lastError().text();
}

// ---------------------------------------------------------------- writing

QStringList Record::writtenColumns() const
{
    return writtenColumns(tableSchema(m_tableName));
}

QStringList Record::writtenColumns(const TableSchema &schema) const
{
    QStringList written;
    // QMap iterates in key order, which gives the column-name order that writesColumns relies on.
    // Pending names that are not columns of the table are left out.
    for (auto it = m_changes.constBegin(); it != m_changes.constEnd(); ++it) {
        if (schema.columnSet.contains(it.key()))
            written.append(it.key());
    }
    return written;
}

bool Record::writesColumns(const QStringList &columns) const
{
    const TableSchema schema = tableSchema(m_tableName);
    int i = 0;
    // Walks the pending map and the list side by side. With code, foo and name pending, where foo
    // is no column, and the list code, name: code matches, foo is skipped, name matches, i ends at
    // 2 and the answer is true.
    for (auto it = m_changes.constBegin(); it != m_changes.constEnd(); ++it) {
        if (!schema.columnSet.contains(it.key()))
            continue;
        if (i >= columns.size() || columns.at(i) != it.key())
            return false;
        ++i;
    }
    // Catches a list that is longer than what the row writes: two matches against three columns is
    // false.
    return i == columns.size();
}

QVariant Record::writeValue(const QString &driverName, const QString &column, const QVariant &v,
                            const TableSchema &schema, QString *error)
{
    // An invalid variant is passed on unchanged even for a date-time column, and so are the values
    // of all other columns.
    if (!v.isValid() || !schema.dateTimeColumns.contains(column))
        return v;
    switch (v.userType()) {
    case QMetaType::QDateTime:
        // An invalid date-time is no value, not an empty text.
        return StoredTime::bound(driverName, v.toDateTime());
    case QMetaType::QDate:
        // A plain date is bound as midnight at its start; a null date becomes no value.
        return StoredTime::bound(driverName, v.isNull() ? QDateTime() : QDateTime(v.toDate(), QTime(0, 0)));
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = v.toString();
        // Null text and text that StoredTime counts as no date are bound as no value; only text
        // that is present but cannot be parsed falls through to the error.
        if (v.isNull() || StoredTime::isNone(text))
            return StoredTime::bound(driverName, QDateTime());
        const QDateTime value = StoredTime::parse(text);
        if (value.isValid())
            return StoredTime::bound(driverName, value);
        break;
    }
    default:
        if (v.isNull())
            return StoredTime::bound(driverName, QDateTime());
        break;
    }
    QString shown = v.toString();
    // Long values are cut to 40 characters so that the message stays readable; one of 41 or more
    // ends in dots.
    if (shown.size() > 40)
        shown = shown.left(40) + QStringLiteral("...");
    *error = QStringLiteral("kolona %1: vrijednost \"%2\" nije datum").arg(column, shown);
    // The invalid variant alone does not mean refusal, since it is also a valid result for a
    // column without a value. Callers must test the error text.
    return QVariant();
}

bool Record::refuseWrite(const QString &error)
{
    // Returning false from here lets the callers pass the refusal on in one statement.
    warnWriteFailure(error);
    m_lastError = error;
    return false;
}

namespace {
// The insert of the columns a row writes.
QString insertText(const Record &row, const QSqlDatabase &db)
{
    const QSqlDriver *driver = db.driver();
    QStringList names;
    QStringList placeholders;
    for (const QString &column : row.writtenColumns()) {
        names.append(driver->escapeIdentifier(column, QSqlDriver::FieldName));
        // The placeholder is the bare column name after a colon, and dbInsert builds the same name
        // when it binds. Pending code and name on table item give INSERT INTO item (code, name)
        // VALUES(:code, :name), with the identifiers quoted as the driver wants.
        placeholders.append(QLatin1Char(':') + column);
    }
    // One arg call with three texts fills all places in a single pass, so a percent sign inside a
    // name is not taken for a place marker.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES(%3)")
        .arg(driver->escapeIdentifier(row.tableName(), QSqlDriver::TableName), names.join(QStringLiteral(", ")),
             placeholders.join(QStringLiteral(", ")));
}
}

// The caller owns the returned query and has to delete it. It is meant to be passed to dbInsert,
// and since its placeholders come from this row's pending columns, each row run through it must
// write exactly those columns; writesColumns tells whether one does.
QSqlQuery *Record::prepareInsert() const
{
    QSqlDatabase db = Baza::instance()->database();
    auto *query = new QSqlQuery(sqlQuery(db));
    query->prepare(insertText(*this, db));
    return query;
}

void Record::reportWriteFailure(const QSqlQuery &query) const
{
    QSqlDatabase db = Baza::instance()->database();
    // The details go to the debug log; warnWriteFailure gives the short line at warning level. The
    // row data comes from logText, so secret columns are masked here too.
    qDebug().noquote() << "Greška čuvanja zapisa " << id() << name() << "\r\nData: " << logText()
                       << "\r\nConnection: " << db.connectionName() << "\r\nExecutedQuery: " << query.executedQuery()
                       << "\r\nError: " << query.lastError() << "\r\nErrorNumber: "
                       << query.lastError().nativeErrorCode();
}

void Record::warnWriteFailure(const QString &error) const
{
    qWarning().noquote() << displayName(m_tableName) << id() << name() << ", SQL Greska: " + error;
}

bool Record::dbInsert(QSqlQuery *prepared)
{
    QSqlDatabase db = Baza::instance()->database();
    // Keeps the cached statement alive until the end of the method when the caller brought none;
    // prepared is then only a plain pointer to it.
    std::shared_ptr<QSqlQuery> own;
    if (!prepared) {
        // The same text binds the same placeholders: every one of them is
        // bound again below, nothing is left from the statement's last run.
        bool ok = false;
        own = StatementCache::prepared(db, insertText(*this, db), &ok);
        prepared = own.get();
    }
    const QString driverName = db.driverName();
    const TableSchema schema = tableSchema(m_tableName);
    // Each written column goes to its own placeholder; the order of binding
    // by name does not matter, so the pending map is walked as it stands.
    QString placeholder;
    for (auto it = m_changes.constBegin(); it != m_changes.constEnd(); ++it) {
        // The same test that writtenColumns makes for the statement text, so each placeholder gets
        // a value and nothing is bound that the text does not have.
        if (schema.columnSet.contains(it.key())) {
            placeholder.resize(0);
            placeholder.append(QLatin1Char(':')).append(it.key());
            QString error;
            const QVariant bound = writeValue(driverName, it.key(), it.value(), schema, &error);
            // Leaves before anything is executed; values bound so far have no effect on the table.
            if (!error.isEmpty())
                return refuseWrite(error);
            prepared->bindValue(placeholder, bound, QSql::In);
        }
    }
    // On failure the pending changes and the state stay, so the same row can be inserted again.
    if (!execQuery(*prepared)) {
        const QString error = prepared->lastError().text();
        reportWriteFailure(*prepared);
        warnWriteFailure(error);
        m_lastError = error;
        return false;
    }

    // A row that brings its own id keeps it: stock rows carry the central
    // server's ids into a table that numbers nothing itself, where SQLite
    // would report its hidden row number and MariaDB nothing at all.
    const QString idColumn = QStringLiteral("id");
    const auto given = m_changes.constFind(idColumn);
    // An id counts as given only when it is pending, is a column of the table and is not 0. A
    // pending id of 57 is kept as 57; a pending 0 lets the database's number be used.
    const int givenId = given != m_changes.constEnd() && schema.columnSet.contains(idColumn) ? given->toInt() : 0;
    int newId = 0;
    if (givenId != 0) {
        newId = givenId;
    } else if (driverName != postgresDriver) {
        // A driver that has no id to report gives an invalid variant, which becomes 0 and is
        // handled below.
        newId = prepared->lastInsertId().toInt();
    } else {
        // CURRVAL gives the last number drawn in this session, so inserts on other connections do
        // not disturb it, but it has to be asked on the connection that did the insert. For table
        // item the sequence is item_id_seq, quoted inside the text literal so that upper-case
        // letters survive.
        QSqlQuery sequence = sqlQuery(db);
        const QString name = prepared->driver()->escapeIdentifier(m_tableName + QStringLiteral("_id_seq"),
                                                                  QSqlDriver::FieldName);
        if (!sequence.exec(QStringLiteral("SELECT CURRVAL('") + name + QStringLiteral("')")) || !sequence.next()) {
            qWarning() << "unable to generate sequence " << name;
            return false;
        }
        newId = sequence.value(0).toInt();
    }
    // The new id is set as a pending change, so it must come before storeChanges, which then moves
    // it to the stored values with the rest.
    if (newId != 0)
        setValue(QStringLiteral("id"), newId);
    else if (id() == 0)
        qWarning() << m_tableName << "Zapis nema ID";

    storeChanges();
    // From here on dbSave updates the row instead of inserting it a second time.
    m_state = InStep;
    if (recordDebugEnabled())
        qDebug().noquote() << "Kreiran zapis " << displayName(m_tableName) << logText();
    return true;
}

bool Record::dbUpdate()
{
    // An empty guard column leaves only the id in the WHERE clause.
    return dbUpdateWhile(QString(), QVariant());
}

// Builds one UPDATE from the pending columns, binds it in the order of its text and runs it. When
// no row is reported as affected, a second query finds out why: the row is gone, the guard has
// changed, or the update simply changed nothing, which counts as success.
bool Record::dbUpdateWhile(const QString &guardColumn, const QVariant &expected, bool *movedOn, QVariant *storedNow)
{
    // Both results are reset first, so that each way out, including the early ones, leaves them
    // defined.
    if (movedOn)
        *movedOn = false;
    if (storedNow)
        *storedNow = QVariant();
    QSqlDatabase db = Baza::instance()->database();
    const QSqlDriver *driver = db.driver();
    const QString table = driver->escapeIdentifier(m_tableName, QSqlDriver::TableName);
    const TableSchema schema = tableSchema(m_tableName);
    const QStringList written = writtenColumns(schema);
    const bool guarded = !guardColumn.isEmpty();
    // Without a guard there is nothing to check either, so this succeeds without asking the
    // database, even for a row that no longer exists there.
    if (written.isEmpty() && !guarded)
        return true;
    const QString guardName = guarded ? driver->escapeIdentifier(guardColumn, QSqlDriver::FieldName) : QString();

    QStringList items;
    items.reserve(written.size() + 1);
    for (const QString &column : written)
        items.append(driver->escapeIdentifier(column, QSqlDriver::FieldName) + QStringLiteral(" = ?"));
    // Nothing pending: the guard column written onto itself still makes
    // the database check the condition under the row's write lock.
    if (items.isEmpty())
        items.append(guardName + QStringLiteral(" = ") + guardName);
    const int rowId = id();
    // The id is bound too: the same columns of any row are one statement,
    // prepared once.
    QString text = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + items.join(QStringLiteral(", "))
                   + QStringLiteral(" WHERE id = ?");
    // With name and tax pending and version as guard, the text becomes UPDATE item SET name = ?,
    // tax = ? WHERE id = ? AND version = ?.
    if (guarded)
        text += QStringLiteral(" AND ") + guardName + QStringLiteral(" = ?");
    bool prepared = false;
    const std::shared_ptr<QSqlQuery> statement = StatementCache::prepared(db, text, &prepared);
    QSqlQuery &query = *statement;
    const QString driverName = db.driverName();
    // Positions follow the question marks in the text: for two written columns they are 0 and 1,
    // the id is 2 and the guard value 3. A change to the text's order needs the same change here.
    int at = 0;
    for (const QString &column : written) {
        QString error;
        const QVariant bound = writeValue(driverName, column, value(column), schema, &error);
        // A refused value returns with *movedOn still false, which tells the caller that the write
        // failed and not that the row has changed.
        if (!error.isEmpty())
            return refuseWrite(error);
        query.bindValue(at++, bound, QSql::In);
    }
    query.bindValue(at++, rowId);
    if (guarded)
        query.bindValue(at, expected);

    bool ok = execQuery(query);
    QString error = ok ? QString() : query.lastError().text();
    bool moved = false;
    // A driver that cannot tell the number reports -1, which is sent to the probe as well.
    if (ok && query.numRowsAffected() <= 0) {
        // Drivers that count changed rather than matched rows report 0 for
        // an update that changes nothing, so ask whether the row is there
        // (and, guarded, whether it still holds what the update expected).
        QSqlQuery probe = sqlQuery(db);
        // Unguarded, only the existence of the row matters, so the constant 1 is enough; guarded,
        // the column's present value is needed for the comparison.
        probe.prepare(QStringLiteral("SELECT ") + (guarded ? guardName : QStringLiteral("1"))
                      + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE id = ?"));
        probe.addBindValue(rowId);
        if (!execQuery(probe)) {
            ok = false;
            error = probe.lastError().text();
        } else if (!probe.next()) {
            ok = false;
            // A missing row counts as moved on only for a guarded update. *storedNow stays
            // invalid, which marks the row as gone.
            moved = guarded;
            error = QStringLiteral("nema zapisa sa id ") + QString::number(rowId);
        } else if (guarded && probe.value(0).toString() != expected.toString()) {
            ok = false;
            moved = true;
            if (storedNow)
                *storedNow = probe.value(0);
            // The id is filled in first and the three texts together after it, so a percent sign
            // in one of them is not replaced by the next.
            error = QStringLiteral("zapis %1 više nema %2 = %3 (sada %4)")
                        .arg(rowId)
                        .arg(guardColumn, expected.toString(), probe.value(0).toString());
        }
    }
    // Pending and stored values are untouched on this path, so the caller can reload the row or
    // try again.
    if (!ok) {
        if (movedOn)
            *movedOn = moved;
        warnWriteFailure(error);
        reportWriteFailure(query);
        m_lastError = error;
        return false;
    }

    // This has to stand before storeChanges, since it logs the pending changes that storeChanges
    // turns into stored values.
    if (recordDebugEnabled())
        qDebug().noquote() << displayName(m_tableName) << "Ažuriran zapis" << rowId << written
                           << SecretColumns::masked(m_changes);
    storeChanges();
    return true;
}

bool Record::dbSave()
{
    // Both InStep and Changed mean that the row exists in the table. Saving a row with nothing
    // pending is a success without a statement.
    if (m_state != New)
        return dbUpdate();
    return dbInsert(nullptr);
}

bool Record::deleteFromTable()
{
    // A row that was not stored has nothing to delete, so this is a success and not an error.
    if (m_state == New) {
        qDebug() << "Preskacem upit dbDelete " << m_tableName << "Zapis nije ucitan iz baze";
        return true;
    }
    QSqlDatabase db = Baza::instance()->database();
    QSqlQuery query = sqlQuery(db);
    const bool executed = query.exec(QStringLiteral("DELETE FROM ") + m_tableName + QStringLiteral(" WHERE ID = ")
                                     + QString::number(id()));
    // Deleting no row is a failure too, for example when the row has already been deleted
    // elsewhere; the driver's error text is then empty and the message carries only the id.
    if (!executed || query.numRowsAffected() <= 0) {
        m_lastError = QStringLiteral(" greska brisanja zapisa ") + QString::number(id()) + QLatin1Char(' ')
                      + query.lastError().text();
        qWarning() << m_tableName << m_lastError;
        return false;
    }
    // The values are still in memory at this point, so the log line can show the deleted row;
    // dbDelete clears them only afterwards.
    if (recordDebugEnabled())
        qDebug() << "Obrisan zapis " << m_tableName << logText().constData();
    return true;
}

bool Record::dbDelete()
{
    const bool wasNew = m_state == New;
    if (!deleteFromTable())
        return false;
    // A New row keeps its values, because nothing was deleted and they exist only in memory.
    if (!wasNew)
        clearValues();
    return true;
}

void Record::clearValues()
{
    // The state and the validation messages are not touched; a caller that wants a fresh row must
    // set the state itself.
    m_values.clear();
    m_changes.clear();
}

// Turns a loaded row into an unsaved copy: all its values become pending and the id is dropped.
// Stored id 7, name A, tax 20 with name B pending ends as pending name B, tax 20 and no stored
// values.
void Record::dbDetach()
{
    const QString idColumn = QStringLiteral("id");
    m_changes.remove(idColumn);
    m_values.remove(idColumn);
    // Stored values that have a pending change are removed first; the copy below would otherwise
    // overwrite the newer pending value with the old one.
    for (auto it = m_changes.constBegin(); it != m_changes.constEnd(); ++it)
        m_values.remove(it.key());
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it)
        m_changes.insert(it.key(), it.value());
    m_values.clear();
    // With the state New and no id, the next dbSave inserts a row of its own and leaves the one it
    // was loaded from as it is.
    m_state = New;
}
