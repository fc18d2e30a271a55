// The credits scroller's table: room for this many lines, each ending with
// '*'. The disk's tools read the room here.
#pragma once

constexpr int kCreditSlots = 200;
