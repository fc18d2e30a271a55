#include "controls/HotImage.h"

#include <cstring>
#include <vector>

namespace {

constexpr size_t kHeaderBytes = 54;  // 14-byte file header + 40-byte information header

uint32_t ReadLe32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void WriteLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

THotImage::THotImage(TForm* owner) : TImage(owner) {}

void THotImage::MouseEnter() {
  saved_.Assign(Picture);
  Picture.Assign(hot_);
  if (label_) {
    savedLabelColor_ = label_->Font.Color;
    label_->Font.Color = textColor_;
    label_->Font.Bold = true;
  }
}

void THotImage::MouseLeave() {
  Picture.Assign(saved_);
  if (label_) {
    label_->Font.Color = savedLabelColor_;
    label_->Font.Bold = false;
  }
}

void THotImage::SetBlurSize(uint16_t value) {
  Picture.Bitmap().SetPixelFormat(pf24bit);
  Picture.Changed();
  blurSize_ = value;
}

void THotImage::SetRotate90Degrees(bool value) {
  if (!value) return;
  TBitmap working = Picture.Bitmap();
  // A failure inside the turn is dropped: the picture is redrawn unturned.
  RotateBitmapQuarterTurn(&working);
  // The picture keeps its size: only where the two overlap changes.
  Picture.Bitmap().Draw(0, 0, working);
  Picture.Changed();
  rotate90_ = true;
}

bool RotateBitmapQuarterTurn(TBitmap* bitmap) {
  if (bitmap->Empty()) return false;
  const std::vector<uint8_t> source = bitmap->SaveToBmp();
  if (source.size() < kHeaderBytes) return false;
  const uint32_t w = ReadLe32(&source[18]);
  const uint32_t h = ReadLe32(&source[22]);
  const uint32_t bits = ReadLe16(&source[28]);
  const uint32_t bytesPerPixel = bits / 8;  // under 8 bits no pixel byte moves
  const uint64_t sourceRow = (uint64_t(w) * bits + 31) / 32 * 4;
  const uint64_t targetRow = (uint64_t(h) * bits + 31) / 32 * 4;
  // The rows are read from byte 54 whatever lies there; they must lie in the
  // buffer all the same.
  if (kHeaderBytes + uint64_t(h) * sourceRow > source.size()) return false;

  std::vector<uint8_t> target(kHeaderBytes + w * targetRow, 0);
  std::memcpy(target.data(), source.data(), kHeaderBytes);
  for (uint32_t r = 0; r < h; ++r)
    for (uint32_t c = 0; c < w; ++c)
      std::memcpy(&target[kHeaderBytes + c * targetRow + (h - 1 - r) * bytesPerPixel],
                  &source[kHeaderBytes + r * sourceRow + c * bytesPerPixel], bytesPerPixel);
  WriteLe32(&target[18], h);
  WriteLe32(&target[22], w);

  TBitmap turned;
  if (!turned.LoadFromBmp(target.data(), target.size())) return false;
  *bitmap = turned;
  return true;
}
