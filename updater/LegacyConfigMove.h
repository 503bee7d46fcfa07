#pragma once

#include <QString>

// Turns the older configuration text of the components (`object`.`config`,
// items "name=value" or method calls separated by ";") into
// `object_property` rows, then lets the loader stop applying that text.
class LegacyConfigMove
{
public:
    explicit LegacyConfigMove(const QString &logName);

    // False when some item could not be copied: the caller then keeps the
    // column, since it still holds settings that exist nowhere else. A
    // database without the column has nothing to move and succeeds.
    bool run();

    struct Item {
        QString name;
        QString value;
    };
    // The rows one configuration text becomes, in order.
    static QList<Item> items(const QString &config);

private:
    QString m_logName;
};
