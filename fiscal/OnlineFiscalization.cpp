/*
 * Emits the abstract interface's out-of-line virtual destructor, which derived adapters'
 * destructors call.
 */
#include "OnlineFiscalization.h"

OnlineFiscalization::~OnlineFiscalization() = default;
