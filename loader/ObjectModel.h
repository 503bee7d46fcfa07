#pragma once

#include "Record.h"
#include "SyncTableTemplate.h"

#include <QSet>

// While set, each component's legacy configuration string (the old
// `object.config` column) is applied before its property rows.
extern bool legacyObjectConfig;

// Turns the component tables into running components: creates the active
// `object` rows by class name, wires `object_connection` and applies
// `object_property`. As a model it keeps the loaded `object` rows by id.
class ObjectModel : public SyncTableTemplate<Record>
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit ObjectModel(QObject *parent = nullptr);

    static ObjectModel *instance();
    static QObject *createInstance(const QString &className);
    static bool setObjectProperty(QObject *object, const QString &name, const QVariant &value);

    // Whether the three component tables can be read; the driver's error
    // (with the table) in error when not.
    bool canReadTables(QString *error = nullptr);
    // False, with the driver's error, when the `object` rows cannot be read
    // or the connection is gone after a component was created.
    bool loadObjects(QString *error = nullptr);
    void loadConnections();
    void loadProperties();
    void applyConfigString(QObject *object);
    void loadObjectProperties(QObject *object);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The `object` row of a loaded component, or null.
    Record *row(int id) const { return rowsById.value(id, nullptr); }
    // The registry path of a component row: its path, or "/" and its id when NULL.
    static QString pathOf(const Record *row);

public slots:
    bool saveProperty(QObject *object, QString property, QVariant value);

private:
    // Paths and ids of the rows not created because the program runs
    // without a display; their connections are left out quietly.
    QSet<QString> m_withoutDisplay;
};
