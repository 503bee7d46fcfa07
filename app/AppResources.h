#pragma once

// Resources compiled into static libraries must be initialised by name
// before use, or the linker may leave them out: this pulls in the app's
// own (translations, style, pictures) and every library's.
void initAppResources();
