#pragma once

// The icons of the stock windows live in a resource file of this static
// library; a static library's resources must be pulled in explicitly.
namespace PaymentsResources {
void ensure();
}
