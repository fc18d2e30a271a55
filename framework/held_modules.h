// The rule both of our sound libraries keep for the modules they hold:
// loading a module releases every module before it that is not attached (the
// one heard, or none), so at most two are held, the one heard and the one
// just loaded, and a handle answers in one library exactly while it would in
// the other.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// Lets go of every held module but the one whose handle is attached (0: none
// is), calling release(module) for each, first to last, before it is taken
// off the list. Module is any record with a uint32_t handle.
template <typename Module, typename Release>
void ReleaseAllButAttached(std::vector<Module>& held, uint32_t attached, Release release) {
  auto idle = [attached](const Module& m) { return m.handle != attached; };
  for (const Module& m : held) {
    if (idle(m)) release(m);
  }
  held.erase(std::remove_if(held.begin(), held.end(), idle), held.end());
}
