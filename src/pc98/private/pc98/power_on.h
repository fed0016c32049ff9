// The start states that switching the machine on sets, module by module, and the runtime's hook
// for exit. Private to the machine.
#pragma once

namespace pc98 {

void resetPorts();
// The near heap hands out at most `size` bytes.
void resetNearHeap(unsigned size);
// With `enabled`, srand takes `seed` whatever it is given.
void setFixedSeed(bool enabled, unsigned seed);
// Forgets every stream of the runtime. `findBeside` acts while a text stream opened only for
// reading is open: the first such, not one opened while it is. Names to read are then looked for
// in its file's folder first (names::setBesideFolder).
void resetStreams(bool findBeside = false);
// Flushes and closes every stream of the runtime (exit does this).
void closeAllStreams();

} // namespace pc98
