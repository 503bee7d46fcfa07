// Start-up cost of an installation on SQLite: components created by class
// name, connections made and property rows applied, per phase.
//   bench_startup [components=1000] [properties=5000] [connections=2000]
#include "ActiveMask.h"
#include "Baza.h"
#include "ObjectModel.h"
#include "Object.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

// A component with a few settings and a signal/slot pair to wire.
class BenchComponent : public Object
{
    Q_OBJECT
    Q_PROPERTY(int interval READ interval WRITE setInterval)
    Q_PROPERTY(QString address READ address WRITE setAddress)

public:
    // Q_INVOKABLE puts the constructor into the meta-object, and the meta-object is all that
    // main() hands to registerClass(). QMetaObject::newInstance() can only call a constructor
    // marked this way.
    Q_INVOKABLE explicit BenchComponent(QObject *parent = nullptr)
        : Object(parent)
    {
    }
    int interval() const { return m_interval; }
    void setInterval(int i) { m_interval = i; }
    QString address() const { return m_address; }
    void setAddress(const QString &a) { m_address = a; }

signals:
    void received(QByteArray data);

public slots:
    // The connection rows in main() name this slot and received() as text, so a change of either
    // signature has to be made there too. The leading 1 and 2 in those rows are the codes that
    // SLOT() and SIGNAL() put in front.
    void write(QByteArray data) { m_bytes += data.size(); }
    void start() { ++m_starts; }

private:
    int m_interval = 0;
    QString m_address;
    qint64 m_bytes = 0;
    int m_starts = 0;
};

// The objects come first because connection and property rows refer to them by path or id.
// restart() returns the elapsed time and begins the next phase at once, so no work falls between
// two figures. The counts passed in are only printed.
static double runOnce(int components, int properties, int connections, QTextStream &out)
{
    QElapsedTimer t;
    t.start();
    // The timer already runs here, so whatever the first instance() call costs is part of the load
    // figure.
    ObjectModel *model = ObjectModel::instance();
    model->loadObjects();
    const qint64 load = t.restart();
    model->loadConnections();
    const qint64 connect = t.restart();
    model->loadProperties();
    const qint64 props = t.restart();
    out << QString("%1 components, %2 properties, %3 connections: load %4 ms, connect %5 ms, properties %6 ms, total %7 ms\n")
               .arg(components).arg(properties).arg(connections).arg(load).arg(connect).arg(props).arg(load + connect + props);
    out.flush();
    return load + connect + props;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // The other two counts follow this one unless given: 2000 alone means 10000 properties and
    // 4000 connections. It is also the modulus that spreads those rows, so it must be at least 1
    // when there are any.
    const int scale = argc > 1 ? QString(argv[1]).toInt() : 1000;
    const int components = scale;
    const int properties = argc > 2 ? QString(argv[2]).toInt() : scale * 5;
    const int connections = argc > 3 ? QString(argv[3]).toInt() : scale * 2;

    QTemporaryDir dir;
    Baza::dbType = "QSQLITE";
    Baza::dbName = dir.filePath("bench.sqlite");
    QSqlDatabase db = Baza::instance()->database();
    if (!db.isOpen()) {
        out << "cannot open the database\n";
        return 1;
    }
    Object::registerClass(&BenchComponent::staticMetaObject);
    // Silence the per-row debug lines: the figure is the loader's own cost.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    // One transaction for all rows, since SQLite would otherwise commit each insert by itself.
    // None of this filling is timed.
    db.transaction();
    QSqlQuery q(db);
    q.prepare("INSERT INTO object (id, path, `group`, class, name, active) VALUES (?, ?, 'Bench', 'BenchComponent', ?, 1)");
    for (int i = 1; i <= components; ++i) {
        q.addBindValue(i);
        // Component 7 gets the path /c/00007. The connection rows build their paths with the same
        // padding and match only while both formats agree.
        q.addBindValue(QString("/c/%1").arg(i, 5, 10, QChar('0')));
        q.addBindValue(QString("Komponenta %1").arg(i));
        q.exec();
    }
    q.prepare("INSERT INTO object_property (object_id, name, value) VALUES (?, ?, ?)");
    for (int i = 0; i < properties; ++i) {
        // With 1000 components, rows 0, 1000, 2000, 3000 and 4000 belong to component 1: interval
        // 0, address COM1, start(), interval 3000 and address COM4.
        q.addBindValue(1 + i % components);
        switch (i % 3) {
        case 0: q.addBindValue("interval"); q.addBindValue(QString::number(i)); break;
        case 1: q.addBindValue("address"); q.addBindValue(QString("COM%1").arg(i % 9)); break;
        default: q.addBindValue(""); q.addBindValue("start()"); break;
        }
        q.exec();
    }
    q.prepare("INSERT INTO object_connection (emiter_id, `signal`, receiver_id, `slot`, active) VALUES (?, '2received(QByteArray)', ?, '1write(QByteArray)', 1)");
    for (int i = 0; i < connections; ++i) {
        q.addBindValue(QString("/c/%1").arg(1 + i % components, 5, 10, QChar('0')));
        // Row 0 joins component 1 to 4, row 1 joins 2 to 11. With 1000 components no row joins one
        // to itself, and row i + 1000 repeats the pair of row i.
        q.addBindValue(QString("/c/%1").arg(1 + (i * 7 + 3) % components, 5, 10, QChar('0')));
        q.exec();
    }
    db.commit();

    const double ms = runOnce(components, properties, connections, out);
    // The verdict is only printed; the exit code stays 0 when the target is missed.
    out << QString("target: under 1000 ms in total -> %1\n").arg(ms < 1000 ? "met" : "NOT met");
    return 0;
}

#include "bench_startup.moc"
