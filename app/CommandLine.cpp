#include "CommandLine.h"

#include "SettingsFile.h"

const QStringList CommandLine::optionOrder = {
    "--help", "--db-init", "--single", "--multiple", "--no-gui", "--db-port", "--db-type", "--db-name",
    "--db-host", "--db-username", "--db-password", "--qss", "--active", "--property"};

QString CommandLine::helpText()
{
    return QStringLiteral("Parametri: --active --qss --db-password --db-username --db-host --db-type --single --no-gui --db-init");
}

void CommandLine::parse(const QStringList &arguments)
{
    for (int i = 0; i < arguments.size(); ++i) {
        QString current = arguments.at(i);
        passArguments.append(current);

        // Takes the next argument as the option's value; it also becomes the
        // argument compared with the remaining options of this pass.
        auto takeValue = [&](QString *value) -> bool {
            if (i + 1 >= arguments.size())
                return false;
            ++i;
            current = arguments.at(i);
            *value = current;
            return true;
        };

        for (const QString &option : optionOrder) {
            if (current != option)
                continue;
            const QString name = option.mid(2);
            QString value;
            if (option == "--help") {
                help = true;
                return;
            } else if (option == "--db-init" || option == "--single" || option == "--multiple" || option == "--no-gui") {
                options.insert(name, true);
                if (option == "--single")
                    single = true;
                else if (option == "--multiple")
                    single = false;
                else if (option == "--no-gui")
                    console = true;
            } else if (option == "--property") {
                if (takeValue(&value)) {
                    const QStringList parts = value.split(':');
                    properties.append({parts.first(), parts.last()});
                }
            } else if (takeValue(&value)) {
                if (option == "--db-type")
                    value = value.toUpper();
                options.insert(name, value);
                if (option == "--db-port")
                    dbPort = value;
                else if (option == "--db-type")
                    dbType = value;
                else if (option == "--db-name")
                    dbName = value;
                else if (option == "--db-host")
                    dbHost = value;
                else if (option == "--db-username")
                    dbUsername = value;
                else if (option == "--db-password")
                    dbPassword = value;
                else if (option == "--qss")
                    styleSheet = value;
                else if (option == "--active")
                    activeMask = value;
            }
        }
    }
}

QString CommandLine::applySettingsFile(const QString &path)
{
    const SettingsFile settings(path);
    struct Key {
        const char *option;
        const char *key;
        std::optional<QString> *target;
    } keys[] = {
        {"db-type", "database/type", &dbType},
        {"db-name", "database/name", &dbName},
        {"db-username", "database/username", &dbUsername},
        {"db-password", "database/password", &dbPassword},
        {"db-host", "database/host", &dbHost},
        {"db-port", "database/port", &dbPort},
    };
    for (const Key &k : keys) {
        if (!options.contains(k.option) && settings.contains(k.key))
            *k.target = settings.value(k.key).toString();
    }
    if (settings.contains(QStringLiteral("database/connect_timeout")))
        dbConnectTimeout = settings.value(QStringLiteral("database/connect_timeout")).toString();
    return settings.value("application/locale", QStringLiteral("sr-Latn-ME")).toString();
}

QVariantMap CommandLine::maskedOptions() const
{
    QVariantMap masked = options;
    if (masked.contains("db-password"))
        masked.insert("db-password", QStringLiteral("***"));
    return masked;
}
