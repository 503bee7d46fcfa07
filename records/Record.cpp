#include "Record.h"

#include "SecretColumns.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLoggingCategory>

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
    auto stored = m_values.constFind(column);
    if (stored != m_values.constEnd()) {
        const QVariant current = stored.value();
        if (current == value)
            m_changes.remove(column);
        else
            m_changes.insert(column, value);
        return;
    }
    m_values.insert(column, QVariant());
    m_changes.insert(column, value);
    if (m_state == InStep)
        m_state = Changed;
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

void Record::fromJson(const QJsonObject &object)
{
    // One look at the cache per row; the column names it holds are shared
    // by every row instead of each row keeping its own copies.
    const TableSchema schema = tableSchema(m_tableName, false);
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString key = it.key();
        auto known = schema.types.constFind(key);
        const int type = known != schema.types.constEnd() ? known.value() : 0;
        QVariant v;
        // JSON null is SQL NULL: an invalid value, whatever the column type.
        if (type != QMetaType::UnknownType && !it.value().isNull()) {
            v = it.value().toVariant();
            v.convert(type);
        }
        setValue(known != schema.types.constEnd() ? known.key() : key, v);
    }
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

void Record::assign(const Record &other)
{
    for (auto it = other.m_values.constBegin(); it != other.m_values.constEnd(); ++it) {
        m_values.insert(it.key(), it.value());
        auto change = other.m_changes.constFind(it.key());
        if (change != other.m_changes.constEnd())
            m_changes.insert(it.key(), change.value());
    }
}

void Record::fillMissing(const Record &other)
{
    for (auto it = other.m_values.constBegin(); it != other.m_values.constEnd(); ++it) {
        if (!m_values.contains(it.key()))
            setValue(it.key(), other.value(it.key()));
    }
}
