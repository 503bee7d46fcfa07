#pragma once

#include <QMenu>

// The service tools of an installation: checksums, calculator, object
// explorer, report designer, database drop and port monitors. The object
// explorer and the database drop are offered to administrators only.
class ToolsMenu : public QMenu
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit ToolsMenu(QWidget *parent = nullptr);

    // The drop action's text names the database in use.
    static QString databaseName();

public slots:
    void showCrcCalculator();
    void showCalculator();
    void showObjectExplorer();
    void showPortMonitor();
    void generatePortMonitorMenu();
    void showDesigner();

private slots:
    // Dropping destroys every table: ask first.
    void confirmDbDrop();

private:
    QWidget *openWindow(const char *className, const QString &title);
};
