/*
 * Supplies the components and the database that the loader tests work on. FixturePort records what
 * reaches it, so a test can compare the order of setters and calls, and FixtureDisplay hands out
 * such a port under an interface name. LoaderDatabase must be constructed before a test loads
 * anything, because its constructor selects and opens the database.
 */
#pragma once

#include "Object.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>

// Components the loader tests create by class name.
class FixturePort : public Object
{
    Q_OBJECT
    Q_PROPERTY(QString address READ address WRITE setAddress)
    Q_PROPERTY(int baudRate READ baudRate WRITE setBaudRate)
    Q_PROPERTY(Parity parity READ parity WRITE setParity)
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    // The values skip 1, so a stored "2" has to be taken as the value EvenParity, not as a
    // position in the list.
    enum Parity { NoParity = 0, EvenParity = 2, OddParity = 3 };
    Q_ENUM(Parity)

    Q_INVOKABLE explicit FixturePort(QObject *parent = nullptr)
        : Object(parent)
    {
    }

    QString address() const { return m_address; }
    void setAddress(const QString &a) { m_address = a; calls << "address=" + a; }
    int baudRate() const { return m_baudRate; }
    void setBaudRate(int b) { m_baudRate = b; calls << "baudRate=" + QString::number(b); }
    Parity parity() const { return m_parity; }
    // Parity and text leave no entry in calls, so a test checks them through their getters.
    void setParity(Parity p) { m_parity = p; }
    QString text() const { return m_text; }
    void setText(const QString &t) { m_text = t; }

    QStringList calls;
    QList<QByteArray> written;
    // Shared by all ports and filled by open() alone; clear it before measuring an order.
    static QStringList order; // property and call order across components

signals:
    void received(QByteArray data);

public slots:
    void open() { calls << "open()"; order << objectName() + ":open"; }
    void write(QByteArray data) { written << data; }
    void setTarget(QString target) { calls << "setTarget:" + target; }

private:
    QString m_address;
    int m_baudRate = 0;
    Parity m_parity = NoParity;
    QString m_text;
};

// A component lending an inner port under "Port".
class FixtureDisplay : public Object
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit FixtureDisplay(QObject *parent = nullptr)
        : Object(parent)
        , port(new FixturePort(this))
    {
        port->setPath(QStringLiteral("port"));
        setInterface(QStringLiteral("Port"), port);
    }

    FixturePort *port;
};

// An SQLite installation database in a temporary folder, opened through Baza.
class LoaderDatabase
{
public:
    LoaderDatabase();
    bool exec(const QString &statement);
    bool isOpen() const { return m_open; }
    QString path() const;

private:
    // Owns the folder holding the database file and removes it on destruction, so it has to
    // outlive the use of the connection.
    QTemporaryDir m_dir;
    bool m_open = false;
};
