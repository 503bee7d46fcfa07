#pragma once

// The fuel screen's icons (the pump, the cards) live in a resource file of
// this static library; a static library's resources must be pulled in
// explicitly, with the documents' icons (payments, broom, search) it shows.
namespace FuelResources {
void ensure();
}
