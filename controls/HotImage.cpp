#include "controls/HotImage.h"

THotImage::THotImage(TForm* owner) : TImage(owner) {}

void THotImage::MouseEnter() {
  saved_.Assign(Picture);
  Picture.Assign(hot_);
}

void THotImage::MouseLeave() {
  Picture.Assign(saved_);
}
