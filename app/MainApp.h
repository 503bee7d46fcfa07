#pragma once

#include "Object.h"

#include <functional>

class QSqlDatabase;

// The application object at "/": registers the creatable classes, opens the
// database, builds the installation's components from the component tables
// (running the installer on an empty installation) and offers a few
// process-wide services to the configuration.
class MainApp : public Object
{
    Q_OBJECT
    Q_PROPERTY(QString clipboardText READ clipboardText WRITE setClipboardText NOTIFY clipboardTextChanged)

public:
    Q_INVOKABLE explicit MainApp(QObject *parent = nullptr);

    static MainApp *instance();
    QString clipboardText() const;

    // Runs the installer wizard; returns whether it was accepted. Replaced in
    // tests and by builds without the wizard.
    static std::function<bool()> installerRunner;

signals:
    void applicationStarted();
    void userChanged();
    void objectsLoaded();
    void connectionsEstablished();
    void clipboardTextChanged(QString text);

public slots:
    void setClipboardText(QString text);
    void callMethod(QString object, QString method);
    void makeConnection(QString sender, QString signal, QString receiver, QString slot);
    void registerObjects();
    void serverCommand(QByteArray command);
    void init();
    void salji(uchar ch);

private:
    void fail(const QString &text);
    void failConnection(const QSqlDatabase &db);
    void failTables(const QString &driverError);
};
