#pragma once

// The icons of the widget kit live in a resource file of this static
// library; a static library's resources must be pulled in explicitly.
namespace WidgetKitResources {
void ensure();
}
