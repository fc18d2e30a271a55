// The release rule both sound libraries apply when a module loads.
#include "framework/held_modules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Held {
  uint32_t handle;
};

std::vector<uint32_t> Handles(const std::vector<Held>& held) {
  std::vector<uint32_t> out;
  for (const Held& h : held) out.push_back(h.handle);
  return out;
}

TEST(HeldModules, OnlyTheAttachedOneStaysAndTheRestGoFirstToLast) {
  struct Case {
    std::vector<uint32_t> held;
    uint32_t attached;
    std::vector<uint32_t> released, kept;
  } cases[] = {
      {{4, 5}, 4, {5}, {4}},              // the heard one stays, the one loaded after it goes
      {{4, 5}, 5, {4}, {5}},
      {{3, 7, 9}, 0, {3, 7, 9}, {}},      // nothing attached: all go
      {{3, 7}, 8, {3, 7}, {}},            // a handle no longer held keeps nothing
      {{}, 1, {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<Held> held;
    for (uint32_t h : c.held) held.push_back({h});
    std::vector<uint32_t> released;
    ReleaseAllButAttached(held, c.attached, [&](const Held& m) { released.push_back(m.handle); });
    EXPECT_EQ(released, c.released) << "attached " << c.attached;
    EXPECT_EQ(Handles(held), c.kept) << "attached " << c.attached;
  }
}

}  // namespace
