// The SDL host's key table translates every key the key table binds.
#include <gtest/gtest.h>

#include "app/actions.h"
#include "platform/sdl/sdl_keys.h"

namespace {

TEST(SdlKeys, EveryBoundKeyHasAnSdlKey) {
  for (const KeyBinding& b : kKeyBindings) {
    bool found = false;
    for (const SdlKey& row : kSdlKeys) found = found || row.key == b.key;
    EXPECT_TRUE(found) << b.name << " has no SDL key";
  }
}

}  // namespace
