#pragma once
#include "../xlsxwriter/XlsxCheck.h"
