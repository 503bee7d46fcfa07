#pragma once

#include <QObject>
#include <QString>

// Mirrors compiled-in resources to disk under the working folder, so that
// tools that read only real files (the report engine) can load them.
class ResourceBrowser : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit ResourceBrowser(QObject *parent = nullptr);

    // folder starts and ends with "/", name is a bare file name.
    static void deployFile(const QString &folder, const QString &name);
    static bool isDeployed(const QString &folder, const QString &name);
    static bool removeDeployed(const QString &folder, const QString &name);

public slots:
    void extractAll();

private:
    static QString workingFolder();
    static bool isSafe(const QString &folder, const QString &name);
};
