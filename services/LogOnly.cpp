#include "LogOnly.h"

#include <cstring>

namespace {
const char logOnlyCategoryName[] = "pelkari.logonly";
}

Q_LOGGING_CATEGORY(logOnly, logOnlyCategoryName)

bool isLogOnly(const char *category)
{
    return category && std::strcmp(category, logOnlyCategoryName) == 0;
}
