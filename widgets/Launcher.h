#pragma once

#include <QString>
#include <QStringList>

// Starts outside programs for the menus. The calculator program is a
// setting ("tools/calculator" in ./data/settings.ini, default "calc"), so an
// installation without the Windows calculator names its own.
class Launcher
{
public:
    // The configured calculator program and its arguments.
    static QString calculatorProgram();
    static QStringList calculatorArguments();
    static void setCalculator(const QString &program, const QStringList &arguments = {});

    // Starts the program detached; false (and a log line) when it cannot start.
    static bool startDetached(const QString &program, const QStringList &arguments);
    // Opens a local file with the desktop's default application.
    static bool openFile(const QString &file);
};
