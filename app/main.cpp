// Program entry. The full start-up (settings, database, components from the
// component tables) is assembled here as its parts land; for now the
// program starts its component core and reports what it can do.
#include "Object.h"
#include "Timer.h"
#include "TimerAt.h"
#include "CommandDevice.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QThread::currentThread()->setObjectName(QStringLiteral("MainThread"));
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("pelkari"));

    Object::registerClass(&Timer::staticMetaObject);
    Object::registerClass(&TimerAt::staticMetaObject);
    Object::registerClass(&CommandDevice::staticMetaObject);

    QTextStream out(stdout);
    out << "pelkari: component core ready; registered classes: "
        << Object::classes().keys().join(", ") << "\n"
        << "pelkari: the database start-up and the main window are not built yet, exiting.\n";
    return 0;
}
