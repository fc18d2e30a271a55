// The skin's button: an image control that shows its hover picture while the
// pointer is over it and its normal picture otherwise.
#pragma once

#include "platform/forms.h"

class THotImage : public TImage {
 public:
  explicit THotImage(TForm* owner);

  // The picture shown while hovered; writing it copies the given picture and
  // changes nothing on screen until the next enter.
  const TPicture& HotImage() const { return hot_; }
  void SetHotImage(const TPicture& picture) { hot_.Assign(picture); }

  // Pointer entered: the normal picture is saved and the hover picture shown
  // (even an empty one). Pointer left: the saved picture comes back, so a
  // picture changed while hovered is lost.
  void MouseEnter() override;
  void MouseLeave() override;

 private:
  TPicture hot_;
  TPicture saved_;
};
