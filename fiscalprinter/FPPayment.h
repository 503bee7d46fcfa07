#pragma once

#include <QMetaType>
#include <QString>

// One payment of a printable receipt. `type` is the fiscal payment type
// (0 cash, 1 credit, 2 cheque, 3 card, 4 transfer, 5 voucher, 6 company
// card); `received` 0 stands for the whole receipt.
struct FPPayment
{
    int type = 0;
    double received = 0.0;
    double change = 0.0;
    QString name;
};

Q_DECLARE_METATYPE(FPPayment)
