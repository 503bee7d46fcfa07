#pragma once

#include <QMetaType>
#include <QString>

// The cashier as a fiscal device sees them.
struct FPUser
{
    int id = 0;
    QString username;
    // Operator password for devices that take one from the producer; the
    // drivers use their own password settings.
    QString password;
    QString name;
};

Q_DECLARE_METATYPE(FPUser)
