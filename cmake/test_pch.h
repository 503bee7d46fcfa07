// Every test includes Qt Test, whose headers cost more to parse than most
// test files themselves: compile them once for all tests.
#pragma once
#ifdef __cplusplus
#include <QtTest>
#endif
