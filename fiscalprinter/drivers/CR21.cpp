/*
 * Sets the QUORION driver's sizes and item limit for this model.
 */
#include "CR21.h"

CR21::CR21(QObject *parent)
    : QUORION(parent)
{
    setPrintBarCode(1);
    setItemSize(24);
    setTextSize(24);
    setDisplaySize(12);
    setItemCount(99999);
}
