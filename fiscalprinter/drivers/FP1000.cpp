/*
 * Sets this model's limits on the shared Datecs driver; item deletion forgets the verified items
 * before its command is queued.
 */
#include "FP1000.h"

#include <QDebug>

FP1000::FP1000(QObject *parent)
    : Datecs(parent)
{
    setPrintBarCode(1);
    setTextSize(46);
    setItemSize(32);
    setItemCount(11350);
    setDisplaySize(20);
}

void FP1000::deleteAllItems()
{
    qWarning() << objectName() << "Pokrenuto brisanje artikala";
    clearVerifiedItems();
    queue('k', QByteArray("D1,999999999"), QStringLiteral("Brisanje artikala"));
}
