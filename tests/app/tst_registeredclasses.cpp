#include "Object.h"
#include "RegisteredClasses.h"

#include <QtTest>

class TestRegisteredClasses : public QObject
{
    Q_OBJECT

private slots:
    // Every class the component tables may name can be created by name.
    void creatableByName()
    {
        registerCreatableClasses();
        const auto classes = Object::classes();
        for (const char *name : {"Timer", "TimerAt", "ObjectExplorer", "TableAdministrationMenu", "TableJSON",
                                 "MessageHandler", "SystemTrayIcon", "TcpSocket", "SerialPort", "WebSocket",
                                 "StackedWidget", "GraphicsSelector", "TcpServer"})
            QVERIFY2(classes.contains(name), name);
        for (auto it = classes.cbegin(); it != classes.cend(); ++it) {
            QScopedPointer<QObject> made(it.value()->newInstance());
            QVERIFY2(made, qPrintable(it.key()));
            QCOMPARE(QString(made->metaObject()->className()), it.key());
        }
    }
};

QTEST_MAIN(TestRegisteredClasses)
#include "tst_registeredclasses.moc"
