/*
 * Defines the static counter shared by all frames, starting at zero.
 */
#include "FakePortFrame.h"

int FakePortFrame::made = 0;
