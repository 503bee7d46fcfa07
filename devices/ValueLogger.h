#pragma once

#include "Object.h"

#include <QString>
#include <QVariant>

// One named value kept across program runs. The name is a row of table
// `variable`; every stored state of the value is a row of `variable_record`
// (time of the write and the value), and the newest row is the value again
// at the next start. Counters that must survive a restart (a car park's
// occupancy, a fuel logger's totals) live in one of these.
class ValueLogger : public Object
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)

public:
    Q_INVOKABLE explicit ValueLogger(QString name = QString(), QVariant defaultValue = QVariant(),
                                     bool logChanges = true);

    // The width of `variable`.`name`: a longer name would be cut by one
    // engine and kept by the other, so it is refused.
    static constexpr int maxNameLength = 45;

    QString name() const { return m_name; }
    QVariant value() const { return m_value; }

    // --- the rows this logger writes to (0: none)
    int variableId() const { return m_variableId; }
    qlonglong recordId() const { return m_recordId; }

    // Writes the value as setValue does and says whether its row is
    // stored. Inside a transaction the caller holds, a rollback is undone
    // in memory with revertValue (the value and row read before).
    bool storeValue(const QVariant &value);
    void revertValue(const QVariant &value, qlonglong recordId);

    // true: every change appends a row; false: a change rewrites the
    // current row once there is one. Owners may switch it at any time.
    bool logChanges = true;

signals:
    void nameChanged(QString name);
    void valueChanged(QVariant value);

public slots:
    void setName(QString name);
    void loadValue(QVariant defaultValue);
    void loadValue();
    void setValue(QVariant value);
    void setIntValue(int value);

private:
    // The id of the name's `variable` row, inserted when missing; 0 on failure.
    int registerName(const QString &name);
    bool appendRow();
    bool rewriteRow();

    int m_variableId = 0;
    qlonglong m_recordId = 0;
    QString m_name;
    QVariant m_value;
};
