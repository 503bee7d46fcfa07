#pragma once

// Puts the widget kit's configurable classes into the class registry, so
// that rows of the component table can name them, and the widgets that
// lower libraries make by class name.
namespace WidgetKitClasses {
void registerAll();
}
