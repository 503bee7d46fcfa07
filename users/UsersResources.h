#pragma once

// The icons of the users subsystem live in a resource file of this static
// library; a static library's resources must be pulled in explicitly.
namespace UsersResources {
void ensure();
}
