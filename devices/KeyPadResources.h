#pragma once

// The keypad form's icons live in this static library: they are made known
// to the resource system before the first form needs them.
namespace KeyPadResources {
void ensure();
}
