/*
 * Creates the port tables and turns their rows into live port and concentrator objects. The create
 * functions issue the SQL; the load functions then read row by row, fill an object and store it by
 * id through keep(). Ports must be loaded before concentrators, since a concentrator is wired to
 * objects found in the port map. Failed statements are logged and the work goes on, so a caller
 * sees trouble only in the log or as missing map entries.
 */
#include "LegacyPortTables.h"

#include "CPort.h"
#include "Koncentrator.h"
#include "Object.h"
#include "SqlQuery.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

namespace {

const char defaultLanAddress[] = "192.168.1.201";

// Reads the names from the record's structure, so the heading can be printed before the first row
// is fetched.
QStringList columnNames(const QSqlRecord &record)
{
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i));
    return names;
}

// The query must stand on a valid row, as it does inside the next() loops.
QStringList rowValues(const QSqlQuery &query)
{
    QStringList values;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        values.append(query.value(i).toString());
    return values;
}

// Runs a statement; a failure is a warning with the database's text.
bool run(const QString &sql)
{
    QSqlQuery query = sqlQuery();
    if (query.exec(sql))
        return true;
    qWarning().noquote() << query.lastError().text();
    return false;
}

// Objects a later row replaced in a map: they stay alive for whoever still
// holds them, and are kept here so they remain owned.
QList<QObject *> &replacedObjects()
{
    // The list is allocated once and not freed, so no static destructor touches it while the
    // process shuts down.
    static auto *replaced = new QList<QObject *>;
    return *replaced;
}

// If id 5 is loaded twice, the first object moves to the replaced list and the second takes its
// place in the map. Pointers handed out earlier, such as a concentrator's master, therefore stay
// valid.
template <typename T>
void keep(QMap<int, T *> &map, int id, T *object)
{
    if (T *earlier = map.value(id))
        replacedObjects().append(earlier);
    map.insert(id, object);
}

// Values are bound by position, so their order must match the question marks in the statement. A
// failed row is logged and does not stop the ones after it.
void insertRow(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = sqlQuery();
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!execQuery(query))
        qWarning().noquote() << query.lastError().text();
}

} // namespace

QMap<int, CPort *> &legacyPorts()
{
    // Never destroyed: what it holds lives until the process ends.
    static auto *ports = new QMap<int, CPort *>;
    return *ports;
}

QMap<int, Koncentrator *> &legacyConcentrators()
{
    static auto *concentrators = new QMap<int, Koncentrator *>;
    return *concentrators;
}

// The default rows are inserted only if CREATE TABLE succeeded. On a later start the table exists,
// the statement fails, and rows the user has changed are left alone. The two tables are handled
// independently.
void createPortTables()
{
    if (run(QStringLiteral("CREATE TABLE Portovi (ID INTEGER PRIMARY KEY,VrstaID INTEGER DEFAULT 1,Opis VARCHAR(30),"
                           "Adresa VARCHAR(30),Port INTEGER DEFAULT 4001,Baud INTEGER DEFAULT 9600,DataBits INTEGER DEFAULT 8,"
                           "Parity INTEGER DEFAULT 0,StopBits INTEGER DEFAULT 0,FlowControl INTEGER DEFAULT 0)"))) {
        const QString insert = QStringLiteral("INSERT INTO Portovi (ID, VrstaID, Opis, Adresa, Port) VALUES (?, ?, ?, ?, ?)");
        insertRow(insert, {0, CPort::Program, "Terminal", "127.0.0.1", 22});
        // The statement leaves out Port, so this row takes the column default of 4001.
        insertRow(QStringLiteral("INSERT INTO Portovi (ID, VrstaID, Opis, Adresa) VALUES (?, ?, ?, ?)"),
                  {1, CPort::Serial, "COM1-9600", "COM1"});
        insertRow(insert, {2, CPort::Tcp, "TCP-201", defaultLanAddress, 4201});
        insertRow(insert, {3, CPort::Udp, "UDP-201", defaultLanAddress, 4201});
    }
    if (run(QStringLiteral("CREATE TABLE PortoviVrste(ID INTEGER PRIMARY KEY,Vrsta VARCHAR(30))"))) {
        const char *const kinds[] = {"NULL", "LPT", "RS232", "TCP-IP", "UDP", "Terminal"};
        // The position in the array becomes the ID, so "RS232" is stored as 2. Reordering the
        // names would change what existing VrstaID values refer to.
        for (int id = 0; id < 6; ++id)
            insertRow(QStringLiteral("INSERT INTO PortoviVrste (Vrsta, ID) VALUES (?, ?)"), {kinds[id], id});
    }
}

// Adds no default rows, so the result of run() is not needed; an existing table just produces the
// warning.
void createConcentratorTable()
{
    run(QStringLiteral("CREATE TABLE PortoviMux (ID INTEGER PRIMARY KEY,VrstaID INTEGER DEFAULT 1,Opis VARCHAR(30),"
                       "MasterID INTEGER,Slave0ID INTEGER,Slave1ID INTEGER,Slave2ID INTEGER,Slave3ID INTEGER,"
                       "Slave4ID INTEGER,Slave5ID INTEGER,Slave6ID INTEGER,Slave7ID INTEGER)"));
}

void loadPorts()
{
    qWarning().noquote() << " - - Portovi - - ";
    QSqlQuery query = sqlQuery();
    // After a failure next() returns false, so the loop is skipped and the map stays as it was.
    if (!query.exec(QStringLiteral("SELECT ID, VrstaID, Opis, Adresa, Port, Baud, DataBits, Parity, StopBits FROM Portovi")))
        qWarning().noquote() << query.lastError().text();
    qWarning().noquote() << columnNames(query.record()).join(QLatin1Char('\t'));
    while (query.next()) {
        auto *port = new CPort;
        // The column numbers follow the SELECT list above, so a change to one must be made in the
        // other.
        port->setId(query.value(0).toInt());
        port->setVrsta(query.value(1).toInt());
        port->setOpis(query.value(2).toString());
        port->setAdresa(query.value(3).toString());
        port->setIpPort(query.value(4).toInt());
        port->setBaud(query.value(5).toInt());
        port->setDataBits(query.value(6).toInt());
        port->setParity(query.value(7).toInt());
        port->setStopBits(query.value(8).toInt());
        // A program port runs what its row names, fixed here: the monitor
        // window can change the description and address, not the program.
        if (port->vrsta() == CPort::Program)
            port->setProgram(port->opis(), port->adresa());
        port->setObjectName(port->opis());
        qWarning().noquote() << rowValues(query).join(QLatin1Char('\t'));
        keep(legacyPorts(), port->id(), port);
        // The path uses the same id as the map, so port 2 is found under "/Portovi/2".
        Object::registerObject(QStringLiteral("/Portovi/") + QString::number(port->id()), port);
    }
}

void loadConcentrators()
{
    qWarning().noquote() << " - - Koncentratori - - ";
    QSqlQuery query = sqlQuery();
    if (!query.exec(QStringLiteral("SELECT ID, VrstaID, Opis, MasterID,  Slave0ID, Slave1ID, Slave2ID, Slave3ID, "
                                   "Slave4ID, Slave5ID, Slave6ID, Slave7ID FROM PortoviMux")))
        qWarning().noquote() << query.lastError().text();
    qWarning().noquote() << columnNames(query.record()).join(QLatin1Char('\t'));
    // The map is only read here: concentrators refer to its ports without owning them, and several
    // may refer to the same one.
    const QMap<int, CPort *> &ports = legacyPorts();
    while (query.next()) {
        auto *koncentrator = new Koncentrator;
        koncentrator->setId(query.value(0).toInt());
        koncentrator->setOpis(query.value(2).toString());
        const int masterId = query.value(3).toInt();
        // An unknown id is logged and the concentrator is still created, so one bad reference does
        // not cost the other channels.
        if (ports.contains(masterId))
            koncentrator->setMaster(ports.value(masterId));
        else
            qCritical().noquote() << " Ne postoji port ID = " << masterId;
        for (int channel = 0; channel < Koncentrator::channelCount; ++channel) {
            // The slave columns start at index 4 of the SELECT list, so channel 3 reads column 7,
            // Slave3ID.
            const QVariant column = query.value(4 + channel);
            // An empty column leaves the channel free rather than binding port 0.
            if (column.isNull())
                continue;
            const int slaveId = column.toInt();
            if (ports.contains(slaveId))
                koncentrator->setSlave(ports.value(slaveId), channel);
            else
                qCritical().noquote() << " Ne postoji port ID = " << slaveId;
        }
        keep(legacyConcentrators(), koncentrator->id(), koncentrator);
        qWarning().noquote() << rowValues(query).join(QLatin1Char('\t'));
    }
}
