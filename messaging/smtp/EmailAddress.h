#pragma once

#include <QObject>
#include <QString>

// A mailbox: its address and an optional display name. Owned by whoever
// made it; messages only point to it.
class EmailAddress : public QObject
{
    Q_OBJECT

public:
    explicit EmailAddress(const QString &address = QString(), const QString &name = QString());
    ~EmailAddress() override;

    void setName(const QString &name) { m_name = name; }
    void setAddress(const QString &address) { m_address = address; }
    const QString &getName() const { return m_name; }
    const QString &getAddress() const { return m_address; }

private:
    QString m_name;
    QString m_address;
};
