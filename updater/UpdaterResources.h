#pragma once

// The updater's tool bar pictures live in a resource file of this static
// library; a static library's resources must be pulled in explicitly.
namespace UpdaterResources {
void ensure();
}
