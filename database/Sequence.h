#pragma once

#include <QMap>
#include <QObject>
#include <QString>

// A named counter kept in table "sequence": next() advances the stored value
// by the stored increment and returns the new value, in one statement so
// that callers on other connections never receive the same value.
class Sequence : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int increment READ increment WRITE setIncrement NOTIFY incrementChanged)
    Q_PROPERTY(qint64 value READ value WRITE setValue NOTIFY valueChanged)

public:
    Q_INVOKABLE explicit Sequence(QObject *parent = nullptr);

    QString name() const { return m_name; }
    int increment() const { return m_increment; }
    qint64 value() const { return m_value; }

    // The shared object of that name, created and bound on first use.
    static Sequence *byName(const QString &name);
    // Never destroyed: the sequences stay reachable until the process ends.
    static QMap<QString, Sequence *> &sequences;

signals:
    void nameChanged(QString name);
    void incrementChanged(int increment);
    void valueChanged(qint64 value);

public slots:
    qint64 next();
    void setName(QString name);
    void setIncrement(int increment);
    void setValue(qint64 value);
    bool isValid() const { return true; }

private:
    bool advanceRow(bool *found);
    bool insertRow();

    QString m_name = QStringLiteral("sequence");
    int m_increment = 1;
    qint64 m_value = 0;
};
