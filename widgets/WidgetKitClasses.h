#pragma once

// Puts the widget kit's configurable classes into the class registry, so
// that rows of the component table can name them.
namespace WidgetKitClasses {
void registerAll();
}
