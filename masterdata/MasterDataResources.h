#pragma once

// The icons and report templates of the master data live in resource files
// of this static library; a static library's resources must be pulled in
// explicitly.
namespace MasterDataResources {
void ensure();
}
