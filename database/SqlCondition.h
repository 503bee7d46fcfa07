#pragma once

#include <QList>
#include <QMetaType>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class QSqlQuery;

// A WHERE condition built from comparisons, pattern matches, list and null
// tests, joined with AND/OR and negated with NOT. It renders as SQL with "?"
// placeholders and binds its values afterwards in the same order: values
// never enter the SQL text, only the column expressions do.
class SqlCondition
{
public:
    enum Operator {
        None = 0,
        Equal = 1,
        NotEqual = 2,
        Greater = 3,
        Less = 4,
        GreaterOrEqual = 5,
        LessOrEqual = 6,
        StartsWith = 7,
        EndsWith = 8,
        Contains = 9,
        In = 10,
        IsNull = 11,
    };

    SqlCondition() = default;
    SqlCondition(const QString &field, int op, const QVariant &value);

    bool isAlwaysTrue() const { return m_join == 0 && m_op == None && !m_negated; }
    bool isAlwaysFalse() const { return m_join == 0 && m_op == None && m_negated; }

    SqlCondition operator!() const;
    friend SqlCondition operator&&(const SqlCondition &a, const SqlCondition &b);
    friend SqlCondition operator||(const SqlCondition &a, const SqlCondition &b);

    QString toSql(const QSqlDatabase &db) const;
    void bindValues(QSqlQuery &query) const;

    QString field() const { return m_field; }
    int op() const { return m_op; }
    QVariant value() const { return m_value; }
    QList<SqlCondition> children() const { return m_children; }
    int join() const { return m_join; }
    bool negated() const { return m_negated; }

private:
    static SqlCondition group(int join, const SqlCondition &a, const SqlCondition &b);
    static QString likePattern(int op, const QVariant &value);

    QString m_field;
    int m_op = None;
    QVariant m_value;
    QList<SqlCondition> m_children;
    int m_join = 0;
    bool m_negated = false;
};

SqlCondition operator&&(const SqlCondition &a, const SqlCondition &b);
SqlCondition operator||(const SqlCondition &a, const SqlCondition &b);

Q_DECLARE_METATYPE(SqlCondition)
