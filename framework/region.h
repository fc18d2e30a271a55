// Rectangles of client pixels and the form's dirty region: a few rectangles
// whose union covers every pixel that changed. Nearby rectangles merge, and
// when there are too many the two that waste least on being merged become
// one, so the region stays short however many controls change.
#pragma once

#include <cstddef>
#include <vector>

// Half-open: the pixels with left <= x < right and top <= y < bottom.
struct TRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right > left ? right - left : 0; }
  int Height() const { return bottom > top ? bottom - top : 0; }
  bool Empty() const { return right <= left || bottom <= top; }
  long Area() const { return static_cast<long>(Width()) * Height(); }
};

inline bool operator==(const TRect& a, const TRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator!=(const TRect& a, const TRect& b) { return !(a == b); }

// x, y, width, height -> a rectangle.
inline TRect RectOf(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }
// The common part; an empty rectangle (all zero) when there is none.
TRect Intersect(const TRect& a, const TRect& b);
// The smallest rectangle holding both; an empty one adds nothing.
TRect Bounding(const TRect& a, const TRect& b);
bool Overlaps(const TRect& a, const TRect& b);
bool Contains(const TRect& outer, const TRect& inner);

class TRegion {
 public:
  // Beyond this many rectangles the closest two merge.
  static constexpr size_t kMaxRects = 8;

  void Add(const TRect& r);
  void Clear() { rects_.clear(); }
  bool Empty() const { return rects_.empty(); }
  bool Overlaps(const TRect& r) const;
  // Never empty ones; they may overlap each other.
  const std::vector<TRect>& Rects() const { return rects_; }

 private:
  std::vector<TRect> rects_;
};
