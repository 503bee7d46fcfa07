#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer (with leak detection) and
# UndefinedBehaviorSanitizer into its own folder ./build-asan, run like
# scripts/test.sh (own MariaDB, arguments go to ctest). Any report fails
# the test whose process made it, the program's black-box runs included.
set -euo pipefail
cd "$(dirname "$0")/.."
export PELKARI_BUILD=build-asan
export PELKARI_SANITIZE=1
# A distinct exit code, so a report is never taken for the program's own 1.
# Qt is built without frame pointers: full unwinding gives whole stacks.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:exitcode=86:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=86"
exec bash scripts/test.sh "$@"
