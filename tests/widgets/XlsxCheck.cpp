// The spreadsheet checks are shared with the writer's own tests.
#include "../xlsxwriter/XlsxCheck.cpp"
