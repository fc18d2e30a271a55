#include "framework/region.h"

#include <algorithm>

TRect Intersect(const TRect& a, const TRect& b) {
  const TRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
  return r.Empty() ? TRect{} : r;
}

TRect Bounding(const TRect& a, const TRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

bool Overlaps(const TRect& a, const TRect& b) { return !Intersect(a, b).Empty(); }

bool Contains(const TRect& outer, const TRect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

namespace {

// What merging two rectangles costs: the pixels of their bounding box that
// neither holds (an overlap counts as held twice, so it may go negative).
long Waste(const TRect& a, const TRect& b) { return Bounding(a, b).Area() - a.Area() - b.Area(); }

}  // namespace

// A rectangle merges with every one whose bounding box with it wastes
// nothing (touching or overlapping neighbours of the same height or width,
// one inside the other), again and again while the merged one grows.
void TRegion::Add(const TRect& added) {
  if (added.Empty()) return;
  TRect r = added;
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects_.size(); ++i) {
      if (Waste(rects_[i], r) > 0) continue;
      r = Bounding(r, rects_[i]);
      rects_.erase(rects_.begin() + static_cast<long>(i));
      merged = true;
      break;
    }
  }
  rects_.push_back(r);
  while (rects_.size() > kMaxRects) {
    size_t bestI = 0, bestJ = 1;
    long best = Waste(rects_[0], rects_[1]);
    for (size_t i = 0; i < rects_.size(); ++i)
      for (size_t j = i + 1; j < rects_.size(); ++j)
        if (const long w = Waste(rects_[i], rects_[j]); w < best) best = w, bestI = i, bestJ = j;
    const TRect merged = Bounding(rects_[bestI], rects_[bestJ]);
    rects_.erase(rects_.begin() + static_cast<long>(bestJ));
    rects_.erase(rects_.begin() + static_cast<long>(bestI));
    Add(merged);
  }
}

bool TRegion::Overlaps(const TRect& r) const {
  for (const TRect& mine : rects_)
    if (::Overlaps(mine, r)) return true;
  return false;
}
