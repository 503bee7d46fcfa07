#pragma once

// Memory the program has freed but the C library's allocator still keeps.
// glibc hands back to the system only what is free at the top of its heap:
// a window's rows read and freed below objects that stay (the items a combo
// box read on to the one it shows) stay in the process for its life, as if
// the window still held them, unless the allocator is asked to give them
// back. Elsewhere it does nothing.
namespace FreedMemory {

// Gives back to the system the free pages of the allocator's heaps.
void giveBack();
// The same once the events queued now were handled: after what a
// deleteLater or a destructor running now lets go of.
void giveBackLater();

} // namespace FreedMemory
