#pragma once

#include <QMetaType>
#include <QString>

// The buyer printed on a receipt by the models that take customer data.
struct FPCustomer
{
    int id = 0;
    QString name;
    QString code;
    QString address;
};

Q_DECLARE_METATYPE(FPCustomer)
