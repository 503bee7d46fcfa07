/*
 * Keeps one named value in memory and in the database. setName looks up or inserts the name's row
 * and then loads the newest record; from then on a write either appends a record or updates the
 * current one, the row in m_recordId. Id 0 means none in both m_variableId and m_recordId. A
 * changed value is set in memory and announced before the database is touched, so a failed write
 * leaves the new value in memory.
 */
#include "ValueLogger.h"

#include "Baza.h"
#include "StoredTime.h"
#include "TimeSource.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

// Off the main thread a write opens the calling thread's own connection and
// closes it again afterwards; a connection the thread already had (someone
// else's) is used and left open.
class ThreadConnection
{
public:
    ThreadConnection()
    {
        const QCoreApplication *app = QCoreApplication::instance();
        // Without an application object no main thread is known, so the calling thread is treated
        // as the main one.
        if (!app || QThread::currentThread() == app->thread())
            return;
        Baza *baza = Baza::instance();
        if (QSqlDatabase::contains(baza->connectionName()))
            return;
        m_opened = baza->createThreadConnection();
    }
    ~ThreadConnection()
    {
        if (m_opened)
            Baza::instance()->closeThreadConnection();
    }
    // A copy would close the same connection a second time.
    ThreadConnection(const ThreadConnection &) = delete;
    ThreadConnection &operator=(const ThreadConnection &) = delete;

private:
    bool m_opened = false;
};

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The time of a write, in the engine's stored form.
QVariant recordDate(const QSqlDatabase &db)
{
    return StoredTime::bound(db, TimeSource::now());
}

} // namespace

// An empty name leaves the logger unbound and drops the default; setName can bind it later.
// Otherwise the default is written only when no stored value came back; with m_recordId still 0,
// storeValue then appends a record even when logChanges is false.
ValueLogger::ValueLogger(QString name, QVariant defaultValue, bool logChanges)
    : Object(nullptr)
    , logChanges(logChanges)
{
    if (name.isEmpty())
        return;
    setName(name);
    if (!m_value.isValid())
        setValue(defaultValue);
}

void ValueLogger::setName(QString name)
{
    if (name == m_name)
        return;
    // A refused name changes nothing else: the old name, its ids and its value stay in use.
    if (name.isEmpty() || name.size() > maxNameLength) {
        setLastError(QStringLiteral("Naziv varijable mora imati od 1 do %1 znakova: %2").arg(maxNameLength).arg(quoted(name)));
        return;
    }
    // The current row belongs to the old name: a later refresh must not
    // rewrite it under the new one.
    m_recordId = 0;
    m_variableId = registerName(name);
    if (m_variableId == 0) {
        setLastError(QStringLiteral("Greska registrovanja variable ") + quoted(name));
        return;
    }
    m_name = name;
    emit nameChanged(name);
    loadValue(QVariant());
}

int ValueLogger::registerName(const QString &name)
{
    QSqlDatabase db = Baza::instance()->database();
    QSqlQuery select = sqlQuery(db);
    select.prepare(QStringLiteral("SELECT id FROM variable WHERE name = :pName"));
    select.bindValue(QStringLiteral(":pName"), name);
    if (!execQuery(select)) {
        qCritical() << objectName() << select.lastError().text();
        return 0;
    }
    if (select.next())
        return select.value(0).toInt();

    qDebug() << objectName() << "Variabla " << name << " nije pronadjena, unosim zapis";
    QSqlQuery insert = sqlQuery(db);
    insert.prepare(QStringLiteral("INSERT INTO variable (name) VALUES (:pName)"));
    insert.bindValue(QStringLiteral(":pName"), name);
    if (!execQuery(insert)) {
        qCritical() << objectName() << insert.lastError().text();
        return 0;
    }
    // A missing insert id turns into 0 here, which setName treats as a failure.
    return insert.lastInsertId().toInt();
}

void ValueLogger::loadValue()
{
    loadValue(QVariant());
}

void ValueLogger::loadValue(QVariant defaultValue)
{
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    // Newest means the highest id, not the latest record_date, so a clock set back cannot bring up
    // an older value.
    query.prepare(QStringLiteral("SELECT id, `value` from `variable_record` where variable_id = :pVariableId "
                                 "ORDER BY id DESC limit 1"));
    query.bindValue(QStringLiteral(":pVariableId"), m_variableId);
    if (!execQuery(query)) {
        m_value = defaultValue;
        setLastError(QStringLiteral("Variabla %1 Greska ucitavanja prethodne vrijednosti %2")
                         .arg(quoted(m_name), query.lastError().text()));
        return;
    }
    if (query.next()) {
        m_recordId = query.value(0).toLongLong();
        m_value = query.value(1);
        qDebug() << objectName() << "Variabla " << m_name << " Ucitana prethodna vrijednost " << m_value;
        return;
    }
    m_value = defaultValue;
    qWarning() << objectName() << "Variabla " << m_name << "Nije pronadjena prethnodna vrijenost u bazi";
}

void ValueLogger::setValue(QVariant value)
{
    storeValue(value);
}

// An unchanged value only refreshes the time of its record, or does nothing while there is none.
// On a logger without records, writing 5, 5, 6 with logChanges on leaves two records: 5, dated by
// the second write, and 6. With it off there is one record, 5 rewritten to 6.
bool ValueLogger::storeValue(const QVariant &value)
{
    // Outlives the queries made in appendRow and rewriteRow, which must be gone before their
    // connection closes.
    ThreadConnection connection;
    if (value == m_value)
        return m_recordId == 0 || rewriteRow();
    m_value = value;
    emit valueChanged(value);
    if (logChanges || m_recordId == 0)
        return appendRow();
    return rewriteRow();
}

// Touches memory only. The record id goes back even when the value is equal: after a rolled back
// insert m_recordId names a row that does not exist, and rewriteRow would update nothing.
void ValueLogger::revertValue(const QVariant &value, qlonglong recordId)
{
    m_recordId = recordId;
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged(value);
}

void ValueLogger::setIntValue(int value)
{
    ThreadConnection connection;
    // The comparison goes through toInt, so a loaded text "12" equals 12 and its record is only
    // refreshed.
    if (m_value.toInt() == value) {
        rewriteRow();
        return;
    }
    m_value = value;
    emit valueChanged(m_value);
    appendRow();
}

bool ValueLogger::appendRow()
{
    if (m_variableId == 0) {
        setLastError(QStringLiteral("Varijabla nije pravilno postavljena"));
        return false;
    }
    const QSqlDatabase db = Baza::instance()->database();
    QSqlQuery query = sqlQuery(db);
    query.prepare(QStringLiteral("INSERT INTO variable_record (variable_id, record_date, `value`)  "
                                 "Values( :pVarId, :pDate, :pValue)"));
    query.bindValue(QStringLiteral(":pVarId"), m_variableId);
    query.bindValue(QStringLiteral(":pDate"), recordDate(db));
    query.bindValue(QStringLiteral(":pValue"), m_value);
    if (!execQuery(query)) {
        setLastError(QStringLiteral("Greška unosa variable %1 %2").arg(quoted(m_name), query.lastError().text()));
        return false;
    }
    // Taken over only after a successful insert, so a failed one leaves the former record current.
    m_recordId = query.lastInsertId().toLongLong();
    return true;
}

bool ValueLogger::rewriteRow()
{
    // With no current row there is nothing to refresh (the statement would
    // match no row).
    if (m_recordId == 0)
        return true;
    const QSqlDatabase db = Baza::instance()->database();
    QSqlQuery query = sqlQuery(db);
    query.prepare(QStringLiteral("UPDATE variable_record SET record_date = :pDate, `value` = :pValue WHERE id = :pId"));
    query.bindValue(QStringLiteral(":pDate"), recordDate(db));
    query.bindValue(QStringLiteral(":pValue"), m_value);
    query.bindValue(QStringLiteral(":pId"), m_recordId);
    if (!execQuery(query)) {
        setLastError(QStringLiteral("Greška ažuriranja varijable %1 %2").arg(quoted(m_name), query.lastError().text()));
        return false;
    }
    return true;
}
