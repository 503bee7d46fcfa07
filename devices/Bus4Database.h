#pragma once

#include <QObject>
#include <QString>

// Client of an outside bus-ticketing system's PostgreSQL database: an
// access point at a platform hands it a passenger's ticket, it voids the
// ticket there (public.peron_prolaz) and says whether to let the passenger
// through.
//
// One connection serves the whole process: the first open() of any
// instance creates it with that instance's settings, later instances use
// it, and it lives until the process ends. It belongs to the thread that
// made it (the GUI thread of a normal installation). There is no built-in
// password: the setting is empty until configured.
class Bus4Database : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString database READ database WRITE setDatabase NOTIFY databaseChanged)
    Q_PROPERTY(QString connection READ connection WRITE setConnection NOTIFY connectionChanged)

public:
    Q_INVOKABLE explicit Bus4Database(QObject *parent = nullptr);

    static const char *const voidStatement;

    QString host() const { return m_host; }
    QString username() const { return m_username; }
    QString password() const { return m_password; }
    QString database() const { return m_database; }
    QString connection() const { return m_connection; }

signals:
    void accessGranted(QString ticket);
    void accessDenied(QString ticket);
    void hostChanged(QString host);
    void usernameChanged(QString username);
    void passwordChanged(QString password);
    void databaseChanged(QString database);
    void connectionChanged(QString connection);

public slots:
    void open();
    void checkConnection();
    void voidCard(QString ticket, int location);
    void setHost(QString host);
    void setUsername(QString username);
    void setPassword(QString password);
    void setDatabase(QString database);
    void setConnection(QString connection);

private:
    QString m_host = QStringLiteral("localhost");
    QString m_username = QStringLiteral("peron");
    QString m_password;
    QString m_database = QStringLiteral("bus");
    QString m_connection = QStringLiteral("bus4");
};
