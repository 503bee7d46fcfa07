#include "Launcher.h"

#include <QDebug>
#include <QDesktopServices>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace {

struct Calculator {
    bool set = false;
    QString program;
    QStringList arguments;
};

Calculator &calculator()
{
    static Calculator c;
    return c;
}

} // namespace

QString Launcher::calculatorProgram()
{
    if (calculator().set)
        return calculator().program;
    QSettings settings(QStringLiteral("./data/settings.ini"), QSettings::IniFormat);
    const QString configured = settings.value(QStringLiteral("tools/calculator")).toString();
    if (!configured.isEmpty())
        return configured;
    if (!QStandardPaths::findExecutable(QStringLiteral("calc")).isEmpty())
        return QStringLiteral("calc");
    // Desktops without "calc": the usual calculators of Linux desktops.
    for (const char *name : {"gnome-calculator", "kcalc", "galculator", "xcalc"}) {
        if (!QStandardPaths::findExecutable(QLatin1String(name)).isEmpty())
            return QLatin1String(name);
    }
    return QStringLiteral("calc");
}

QStringList Launcher::calculatorArguments()
{
    return calculator().set ? calculator().arguments : QStringList();
}

void Launcher::setCalculator(const QString &program, const QStringList &arguments)
{
    calculator().set = !program.isEmpty();
    calculator().program = program;
    calculator().arguments = arguments;
}

bool Launcher::startDetached(const QString &program, const QStringList &arguments)
{
    // Looked up here, not by Qt after its fork: there the search takes a
    // lock that another thread of the till (a sync job reading the proxy
    // settings) may hold at that moment, and the new process and the
    // menu that waits for it would hang for good.
    const QString path = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        qWarning() << "Program nije pronadjen" << program;
        return false;
    }
    if (QProcess::startDetached(path, arguments))
        return true;
    qWarning() << "Program se ne moze pokrenuti" << program;
    return false;
}

bool Launcher::openFile(const QString &file)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}
