/*
 * Turns the program's arguments into fields and into the options map, which is keyed by option
 * name without the dashes. The settings file then fills in database values, and the map decides
 * which of them the command line has already settled. A connection field that neither source gave
 * stays unset, so "not given" can be told from "given as empty text". The same map, with the
 * password replaced, is what goes to the log.
 */
#include "CommandLine.h"

#include "SettingsFile.h"

// The order is part of the parsing: a value taken by one option is still compared with the options
// after it. In "--db-name --db-host x" the name becomes "--db-host", and the same pass then
// matches --db-host and takes "x". Moving an entry changes how such lines are read.
const QStringList CommandLine::optionOrder = {
    "--help", "--db-init", "--single", "--multiple", "--no-gui", "--db-port", "--db-type", "--db-name",
    "--db-host", "--db-username", "--db-password", "--qss", "--active", "--property"};

QString CommandLine::helpText()
{
    // Every option of optionOrder, with its value and one line on its effect.
    static const struct {
        const char *option;
        const char *value;
        const char *effect;
    } lines[] = {
        {"--help", "", "ovaj spisak; program se završava izlaznim kodom 0"},
        {"--db-init", "", "samo se bilježi, ništa ne mijenja"},
        {"--single", "", "jedna pokrenuta instanca na računaru (podrazumijevano)"},
        {"--multiple", "", "bez zaštite od druge instance: pokreće se pored već pokrenute"},
        {"--no-gui", "", "konzolni servis: bez prozora; komponente kojima treba ekran se preskaču"},
        {"--db-port", "PORT", "port MySQL servera (podrazumijevano 3306)"},
        {"--db-type", "NAME", "drajver baze, QMYSQL (podrazumijevano) ili QSQLITE"},
        {"--db-name", "NAME", "ime MySQL baze, SQLite fajl ili :memory: (podrazumijevano pelkari)"},
        {"--db-host", "HOST", "adresa MySQL servera (podrazumijevano localhost)"},
        {"--db-username", "USER", "korisnik baze (podrazumijevano pelkari)"},
        {"--db-password", "TEXT", "lozinka baze; nikad se ne upisuje u log"},
        {"--qss", "FILE", "stil (podrazumijevano ugrađeni :/style/pos.qss)"},
        {"--active", "MASK", "učitava komponente čija vrijednost active dijeli bit sa MASKOM (podrazumijevano 3)"},
        {"--property", "NAME:VALUE", "postavlja osobinu objekta aplikacije; može se ponoviti"},
    };
    QString text = QStringLiteral("pelkari [opcije]\nParametri:\n");
    for (const auto &line : lines) {
        // The value name is joined to the option first, so that both share the 24-character
        // column; the negative width in arg pads on the right.
        const QString name = QLatin1String(line.option) + (*line.value ? QLatin1Char(' ') + QLatin1String(line.value) : QString());
        text += QStringLiteral("  %1  %2\n").arg(name, -24).arg(QString::fromUtf8(line.effect));
    }
    text += QStringLiteral("Qt-ove opcije se pišu sa jednom crtom (-platform offscreen, -style Fusion).\n"
                           "Podešavanja bez opcije: ./data/settings.ini (vidi README.md).\n");
    return text;
}

void CommandLine::parse(const QStringList &arguments)
{
    for (int i = 0; i < arguments.size(); ++i) {
        QString current = arguments.at(i);
        // A value consumed by takeValue moves i forward and starts no pass of its own, so it is
        // not added here.
        passArguments.append(current);

        // Takes the next argument as the option's value; it also becomes the
        // argument compared with the remaining options of this pass.
        auto takeValue = [&](QString *value) -> bool {
            // An option that stands last without its value changes nothing: the field keeps its
            // default and the map gets no entry.
            if (i + 1 >= arguments.size())
                return false;
            ++i;
            current = arguments.at(i);
            *value = current;
            return true;
        };

        // Set by a match even when the option's value is missing, so such an option is not
        // reported as unknown.
        bool known = false;
        for (const QString &option : optionOrder) {
            if (current != option)
                continue;
            known = true;
            // "--db-port" is stored as "db-port", the spelling that applySettingsFile and
            // maskedOptions look up.
            const QString name = option.mid(2);
            QString value;
            if (option == "--help") {
                help = true;
                // Nothing after --help is read, so a misspelt option behind it is not reported;
                // what was parsed before it stays.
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
                // Done before the value is stored, so "qsqlite" stands as "QSQLITE" both in the
                // map and in dbType.
                if (option == "--db-type")
                    value = value.toUpper();
                // A repeated option replaces its earlier value, while --property above adds a pair
                // each time.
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
        // A misspelt option must not start the program as if it were not
        // there (a till on the wrong database, say). Arguments with one dash
        // are Qt's own (-platform, -style).
        if (!known && i > 0 && arguments.at(i).startsWith(QLatin1String("--")) && unknownOption.isEmpty())
            unknownOption = arguments.at(i);
    }
}

QString CommandLine::applySettingsFile(const QString &path)
{
    const SettingsFile settings(path);
    // Ties the name used in the options map to the file's key and to the member it fills; a new
    // connection setting needs a row here to be read from the file.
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
        // Whether an option was given is judged by the map and not by its text, so an empty
        // password from the command line still wins over the file.
        if (!options.contains(k.option) && settings.contains(k.key))
            *k.target = settings.value(k.key).toString();
    }
    // There is no command line option for the timeout, so the file's value needs no check against
    // the map.
    if (settings.contains(QStringLiteral("database/connect_timeout")))
        dbConnectTimeout = settings.value(QStringLiteral("database/connect_timeout")).toString();
    return settings.value("application/locale", QStringLiteral("sr-Latn-ME")).toString();
}

QVariantMap CommandLine::maskedOptions() const
{
    // The mask goes into a copy, and options keeps the real text. Values from the settings file go
    // only into the members, so a password read there does not appear in this map at all.
    QVariantMap masked = options;
    if (masked.contains("db-password"))
        masked.insert("db-password", QStringLiteral("***"));
    return masked;
}
