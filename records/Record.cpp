#include "Record.h"

#include "SecretColumns.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QTimeZone>

#include <cstring>

bool recordDebugEnabled()
{
    QLoggingCategory *category = QLoggingCategory::defaultCategory();
    return category && category->isDebugEnabled();
}

Record::~Record()
{
    if (recordDebugEnabled())
        qDebug() << m_tableName << "Deleted" << SecretColumns::masked(m_changes) << "OBSERVERS" << observerCount();
}

bool Record::isModified() const
{
    return !m_changes.isEmpty();
}

QVariant Record::value(const QString &column, const QVariant &defaultValue) const
{
    auto change = m_changes.constFind(column);
    if (change != m_changes.constEnd())
        return change.value();
    auto stored = m_values.constFind(column);
    if (stored != m_values.constEnd())
        return stored.value();
    return defaultValue;
}

void Record::setValue(const QString &column, const QVariant &value)
{
    // One search: the place found also serves as the insert hint for a
    // column new to the row.
    const auto stored = qAsConst(m_values).lowerBound(column);
    if (stored != m_values.constEnd() && !(column < stored.key())) {
        const QVariant current = stored.value();
        if (current == value)
            m_changes.remove(column);
        else
            m_changes.insert(column, value);
        return;
    }
    m_values.insert(stored, column, QVariant());
    // Rows filled from JSON or SQL get their columns in name order.
    m_changes.insert(m_changes.constEnd(), column, value);
    if (m_state == InStep)
        m_state = Changed;
}

void Record::storeChanges()
{
    // Every stored column pending too (always so for a received or detached
    // row): the pending map is the new stored map, no per-column copy.
    bool covered = m_values.size() <= m_changes.size();
    if (covered) {
        auto change = m_changes.constBegin();
        for (auto it = m_values.constBegin(); it != m_values.constEnd() && covered; ++it) {
            while (change != m_changes.constEnd() && change.key() < it.key())
                ++change;
            covered = change != m_changes.constEnd() && change.key() == it.key();
        }
    }
    if (covered) {
        m_values.swap(m_changes);
    } else {
        for (auto it = m_changes.constBegin(); it != m_changes.constEnd(); ++it)
            m_values.insert(it.key(), it.value());
    }
    m_changes.clear();
}

void Record::removeValue(const QString &column)
{
    m_changes.remove(column);
    m_values.remove(column);
}

static int intOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : 0;
}

int Record::id() const
{
    return intOf(value(QStringLiteral("id")));
}

int Record::version() const
{
    return intOf(value(QStringLiteral("version")));
}

QString Record::name() const
{
    const QVariant v = value(QStringLiteral("name"));
    if (v.isNull())
        return QString();
    return v.toString().trimmed();
}

void Record::setId(int id)
{
    if (id != 0)
        setValue(QStringLiteral("id"), id);
    else
        removeValue(QStringLiteral("id"));
}

void Record::setName(const QString &name)
{
    if (!name.isEmpty())
        setValue(QStringLiteral("name"), name);
    else
        removeValue(QStringLiteral("name"));
}

void Record::setVersion(int version)
{
    if (version != 0)
        setValue(QStringLiteral("version"), version);
    else
        removeValue(QStringLiteral("version"));
}

void Record::setStatus(const QString &status)
{
    if (!status.isEmpty())
        setValue(QStringLiteral("status"), status);
    else
        removeValue(QStringLiteral("status"));
}

void Record::setActive(int active)
{
    setValue(QStringLiteral("active"), active);
}

void Record::setError(const QString &column, const QVariant &message)
{
    if (message.isNull())
        m_errors.remove(column);
    else
        m_errors.insert(column, message);
}

bool Record::hasErrors()
{
    validate();
    return !m_errors.isEmpty();
}

QVariant Record::jsonProperty(const QString &key, const QVariant &defaultValue)
{
    if (m_property.isEmpty()) {
        const QVariant v = value(QStringLiteral("property"));
        const QString text = v.isValid() ? v.toString() : QString();
        if (!text.isEmpty()) {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
            if (error.error != QJsonParseError::NoError)
                qWarning() << m_tableName << "property yije JSON";
            else
                m_property = doc.object();
        }
    }
    auto member = m_property.constFind(key);
    if (member != m_property.constEnd())
        return member.value().toVariant();
    return defaultValue;
}

// ---------------------------------------------------------------- JSON

static QJsonValue jsonOf(const QVariant &v)
{
    if (v.userType() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return QJsonValue(QJsonValue::Null);
        // A fixed offset keeps the moment and makes ISO text carry the offset
        // (offset 0 becomes UTC, written as "Z").
        return dt.toOffsetFromUtc(dt.offsetFromUtc()).toString(Qt::ISODate);
    }
    return QJsonValue::fromVariant(v);
}

QJsonObject Record::toJson() const
{
    QJsonObject object;
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it)
        object.insert(it.key(), jsonOf(value(it.key())));
    return object;
}

QByteArray Record::toJsonBytes(QJsonDocument::JsonFormat format) const
{
    return QJsonDocument(toJson()).toJson(format);
}

QByteArray Record::logText() const
{
    return QJsonDocument(SecretColumns::masked(toJson())).toJson(QJsonDocument::Compact);
}

QDebug operator<<(QDebug debug, const Record *record)
{
    QDebugStateSaver saver(debug);
    if (!record)
        return debug << "Record(nullptr)";
    debug.noquote() << record->logText();
    return debug;
}

// A received member as a value of its column's type. JSON null is SQL NULL:
// an invalid value, whatever the column type; so is any member of a column
// without a type.
static QVariant columnValue(const QJsonValue &member, int type)
{
    QVariant v;
    if (type != QMetaType::UnknownType && !member.isNull()) {
        v = member.toVariant();
        v.convert(type);
    }
    return v;
}

void Record::fromJson(const QJsonObject &object)
{
    // One look at the cache per row; the column names it holds are shared
    // by every row instead of each row keeping its own copies.
    const TableSchema schema = tableSchema(m_tableName, false);
    if (m_values.isEmpty() && m_changes.isEmpty() && fillEmpty(object, schema))
        return;
    // Members of known columns are found by the cached names, in name order:
    // no key string is made for them.
    int applied = 0;
    for (const LatinColumn &column : schema.latinColumns) {
        const auto member = object.constFind(QLatin1String(column.latin1));
        if (member == object.constEnd())
            continue;
        ++applied;
        setValue(column.name, columnValue(member.value(), column.type));
    }
    if (applied == object.size())
        return;
    // The other members: columns without a type, and names beyond Latin-1.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString key = it.key();
        const auto known = schema.types.constFind(key);
        if (known == schema.types.constEnd()) {
            setValue(key, QVariant());
        } else if (!isLatin1(key)) {
            setValue(known.key(), columnValue(it.value(), known.value()));
        }
    }
}

// The stored map of a row that has only just got its columns: every column
// without a value. Rows of one table mostly get the same columns, so one
// map per table and thread serves them all.
static QMap<QString, QVariant> emptyColumns(const QString &table, const QMap<QString, QVariant> &columns)
{
    thread_local QHash<QString, QMap<QString, QVariant>> cache;
    QMap<QString, QVariant> &cached = cache[table];
    bool same = cached.size() == columns.size();
    for (auto a = cached.constBegin(), b = columns.constBegin(); same && a != cached.constEnd(); ++a, ++b)
        same = a.key() == b.key();
    if (!same) {
        QMap<QString, QVariant> fresh;
        for (auto it = columns.constBegin(); it != columns.constEnd(); ++it)
            fresh.insert(fresh.constEnd(), it.key(), QVariant());
        cached = fresh;
    }
    return cached;
}

bool Record::fillEmpty(const QJsonObject &object, const TableSchema &schema)
{
    // What setValue does for each member of a row without columns, in one
    // go: every member a pending change over a stored column without value.
    QMap<QString, QVariant> changes;
    for (const LatinColumn &column : schema.latinColumns) {
        const auto member = object.constFind(QLatin1String(column.latin1));
        if (member != object.constEnd())
            changes.insert(changes.constEnd(), column.name, columnValue(member.value(), column.type));
    }
    if (changes.size() != object.size())
        return false;
    if (changes.isEmpty())
        return true;
    m_values = emptyColumns(m_tableName, changes);
    m_changes = changes;
    if (m_state == InStep)
        m_state = Changed;
    return true;
}

bool Record::differsFrom(const Record &other) const
{
    if (m_tableName != other.m_tableName)
        return false;
    if (id() != other.id())
        return false;
    if (m_values.contains(QStringLiteral("version"))
        && intOf(value(QStringLiteral("version"))) < intOf(other.value(QStringLiteral("version"))))
        return true;
    for (auto it = other.m_values.constBegin(); it != other.m_values.constEnd(); ++it) {
        const QString &column = it.key();
        if (!m_values.contains(column))
            continue;
        QVariant mine = value(column);
        QVariant theirs = other.value(column);
        if (mine.isNull() && theirs.isNull())
            continue;
        if (mine == theirs)
            continue;
        if (!mine.isValid() && !theirs.isValid())
            continue;
        const int type = columnType(m_tableName, column);
        if (type == QMetaType::UnknownType)
            continue; // both become invalid under an unknown column type
        mine.convert(type);
        theirs.convert(type);
        if (mine == theirs || (!mine.isValid() && !theirs.isValid()))
            continue;
        return true;
    }
    return false;
}

// Whether every key of the first map is a key of the second.
static bool keysWithin(const QMap<QString, QVariant> &inner, const QMap<QString, QVariant> &outer)
{
    if (inner.size() > outer.size())
        return false;
    auto o = outer.constBegin();
    for (auto it = inner.constBegin(); it != inner.constEnd(); ++it) {
        while (o != outer.constEnd() && o.key() < it.key())
            ++o;
        if (o == outer.constEnd() || o.key() != it.key())
            return false;
        ++o;
    }
    return true;
}

// Whether two values are the same in every respect a reader can see, so
// that one may stand for the other. Types not listed here never are.
static bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.userType() != b.userType())
        return false;
    switch (a.userType()) {
    case QMetaType::UnknownType:
        return true;
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return a.isNull() == b.isNull() && a == b;
    case QMetaType::Double: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return a.isNull() == b.isNull() && std::memcmp(&x, &y, sizeof x) == 0;
    }
    case QMetaType::QDateTime: {
        const QDateTime x = a.toDateTime();
        const QDateTime y = b.toDateTime();
        return x == y && x.isValid() == y.isValid() && x.timeSpec() == y.timeSpec()
               && x.offsetFromUtc() == y.offsetFromUtc() && x.timeZone() == y.timeZone();
    }
    default:
        return false;
    }
}

void Record::assign(const Record &other)
{
    if (&other == this)
        return;
    // A received row mostly stores only columns the cached row stores too:
    // the outcome is then the cached row's map, shared instead of copied.
    if (keysWithin(m_values, other.m_values)) {
        m_values = other.m_values;
    } else {
        for (auto it = other.m_values.constBegin(); it != other.m_values.constEnd(); ++it)
            m_values.insert(it.key(), it.value());
    }
    for (auto it = other.m_changes.constBegin(); it != other.m_changes.constEnd(); ++it) {
        if (other.m_values.contains(it.key()))
            m_changes.insert(it.key(), it.value());
    }
    shareEqualChanges();
}

void Record::shareEqualChanges()
{
    // A received row equal to the cached one keeps its values as pending
    // changes; when they are the stored values to the last detail, both maps
    // share one copy instead of holding every value twice.
    if (m_changes.size() != m_values.size() || m_changes.isEmpty() || m_changes.isSharedWith(m_values))
        return;
    auto stored = m_values.constBegin();
    for (auto it = m_changes.constBegin(); it != m_changes.constEnd(); ++it, ++stored) {
        if (it.key() != stored.key() || !sameValue(it.value(), stored.value()))
            return;
    }
    m_changes = m_values;
}

void Record::restore(const Snapshot &snapshot)
{
    m_values = snapshot.values;
    m_changes = snapshot.changes;
    m_state = snapshot.state;
}

void Record::fillMissing(const Record &other)
{
    for (auto it = other.m_values.constBegin(); it != other.m_values.constEnd(); ++it) {
        if (!m_values.contains(it.key()))
            setValue(it.key(), other.value(it.key()));
    }
}
