#pragma once

// Resources compiled into the static app library must be initialised by
// name before use, or the linker may leave them out.
void initAppResources();
