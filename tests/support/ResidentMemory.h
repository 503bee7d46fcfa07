#pragma once

// What this process holds in memory now (the kernel's resident set), in
// megabytes; 0 where the kernel does not say.
namespace ResidentMemory {

double megabytes();

} // namespace ResidentMemory
