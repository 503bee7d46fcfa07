#pragma once

// The pictures of the printers and their forms live in a resource file of
// this static library; a static library's resources must be pulled in
// explicitly.
namespace PrintingResources {
void ensure();
}
