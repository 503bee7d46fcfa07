/*
 * Behaves as FP700BiH does, with the text size set to 18 on construction.
 */
#include "DP55BiH.h"

DP55BiH::DP55BiH(QObject *parent)
    : FP700BiH(parent)
{
    setTextSize(18);
}
