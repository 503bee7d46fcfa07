#pragma once

#include <QMenu>
#include <QString>

class QSignalMapper;

// Lists configured tables ("*" for all) by display name; each pick opens a
// table administration window of its own.
class TableAdministrationMenu : public QMenu
{
    Q_OBJECT
    Q_PROPERTY(QString tables READ tables WRITE setTables NOTIFY tablesChanged)

public:
    Q_INVOKABLE explicit TableAdministrationMenu(QWidget *parent = nullptr);

signals:
    void tablesChanged(QString tables);

public slots:
    QString tables();
    void setTables(QString tables);
    void createTableForm(QString table);

private:
    QString m_tables;
    QSignalMapper *m_mapper = nullptr;
};
