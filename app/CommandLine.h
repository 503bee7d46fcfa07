#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The program's command line, read the way the entry has always read it:
// one pass per argument, options compared in a fixed order, and an option's
// value also compared against the options after it in the same pass.
class CommandLine
{
public:
    static const QStringList optionOrder;
    static QString helpText();

    void parse(const QStringList &arguments);

    // Fills the connection settings the command line did not give from
    // "database/..." keys of the settings file; returns application/locale.
    QString applySettingsFile(const QString &path);

    QVariantMap options;
    QList<QPair<QString, QString>> properties;
    QStringList passArguments; // the arguments that started a pass, for standard output
    bool single = true;
    bool console = false;
    bool help = false;
    QString styleSheet = QStringLiteral(":/style/pos.qss");
    QString activeMask;

    // Connection settings; empty when neither the command line nor the file gave them.
    QString dbType, dbHost, dbPort, dbName, dbUsername, dbPassword;

    // The options map for the log, with the password masked.
    QVariantMap maskedOptions() const;
};
