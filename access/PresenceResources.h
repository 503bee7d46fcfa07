#pragma once

// The location icons of the presence views and the map window's icon live
// in a resource file of this static library, which must be pulled in
// explicitly.
namespace PresenceResources {
void ensure();
}
