// THotImage: the skin's button. An image control that shows its hover picture
// while the pointer is over it and its normal picture otherwise, and can
// highlight a label it is linked to.
//
//   state    event            what happens
//   normal   pointer entered  Picture saved, HotImage shown (even an empty one),
//                             label: colour saved, TextColor set, bold on
//   hovered  pointer left     saved Picture back, label: saved colour, bold off
//   either   click            nothing changes (the base's OnClick runs)
//
// Disabled controls get both notifications too, so they swap all the same.
#pragma once

#include <cstdint>

#include "framework/forms.h"

using TColor = uint32_t;

class THotImage : public TImage {
 public:
  explicit THotImage(TForm* owner);

  // The picture shown while hovered; writing it copies the given picture and
  // changes nothing on screen until the next enter.
  const TPicture& HotImage() const { return hot_; }
  void SetHotImage(const TPicture& picture) { hot_.Assign(picture); }

  // A label to highlight while hovered; referred to, not owned.
  TLabel* TextLabel() const { return label_; }
  void SetTextLabel(TLabel* label) { label_ = label; }
  TColor TextColor() const { return textColor_; }
  void SetTextColor(TColor colour) { textColor_ = colour; }

  // A stored number; writing it converts the picture to 24 bits per pixel.
  // No blur is computed and every 16-bit value is accepted.
  uint16_t BlurSize() const { return blurSize_; }
  void SetBlurSize(uint16_t value);

  // Writing True turns the picture a quarter turn anticlockwise, each time
  // again; False changes nothing (a turned control keeps reading True).
  bool Rotate90Degrees() const { return rotate90_; }
  void SetRotate90Degrees(bool value);

  void MouseEnter() override;
  void MouseLeave() override;

 private:
  TPicture hot_;
  TPicture saved_;
  TLabel* label_ = nullptr;
  TColor textColor_ = 0;  // clBlack
  TColor savedLabelColor_ = 0;
  uint16_t blurSize_ = 1;  // set without the conversion that writing does
  bool rotate90_ = false;
};

// The quarter turn on a BMP file image in memory: pixel rows taken from byte
// 54 (the header's pixel offset is not read, so a colour table moves as if it
// were pixels), width and height exchanged in the information header and
// nothing else recomputed. False when the turned image cannot be read back;
// *bitmap is then unchanged.
bool RotateBitmapQuarterTurn(TBitmap* bitmap);
