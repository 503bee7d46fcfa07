#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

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
    // A file that does not parse is reported and gives nothing.
    QString applySettingsFile(const QString &path);

    QVariantMap options;
    QList<QPair<QString, QString>> properties;
    QStringList passArguments; // the arguments that started a pass, for standard output
    bool single = true;
    bool console = false;
    bool help = false;
    // The first argument that starts with "--" and is no option; the entry
    // ends with exit code 2 naming it.
    QString unknownOption;
    QString styleSheet = QStringLiteral(":/style/pos.qss");
    QString activeMask;

    // Connection settings; unset when neither the command line nor the file
    // gave them. An empty text given on purpose (a root login without a
    // password) is a value and replaces the default.
    std::optional<QString> dbType, dbHost, dbPort, dbName, dbUsername, dbPassword;
    // Seconds a MySQL connection attempt may take; settings file only.
    std::optional<QString> dbConnectTimeout;

    // The options map for the log, with the password masked.
    QVariantMap maskedOptions() const;
};
