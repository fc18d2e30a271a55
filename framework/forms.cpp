#include "framework/forms.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "framework/host.h"

TApplication* Application = nullptr;

void ShowMessageBox(const std::string& text, const std::string& caption) {
  if (THost* host = CurrentHost())
    host->MessageBox(text, caption);
  else
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

// ---- canvas ----

TCanvas::TCanvas(TPixel* frame, int pitch, int originX, int originY, int clipLeft, int clipTop,
                 int clipRight, int clipBottom)
    : frame_(frame), pitch_(pitch), originX_(originX), originY_(originY), clipLeft_(clipLeft),
      clipTop_(clipTop), clipRight_(clipRight), clipBottom_(clipBottom) {}

namespace {

// Writes one row of n pixels where they differ and answers the columns
// [first, last) that changed (first == last: none).
std::pair<int, int> WriteRow(TPixel* row, const TPixel* src, int n) {
  int first = 0;
  while (first < n && row[first] == src[first]) ++first;
  int last = n;
  while (last > first && row[last - 1] == src[last - 1]) --last;
  std::copy(src + first, src + last, row + first);
  return {first, last};
}

}  // namespace

int TCanvas::CopyPixels(int x, int y, const TPixel* src, int w, int h) {
  const int left = originX_ + x, top = originY_ + y;
  const int x0 = std::max(left, clipLeft_), x1 = std::min(left + w, clipRight_);
  const int y0 = std::max(top, clipTop_), y1 = std::min(top + h, clipBottom_);
  TRect changed;
  for (int fy = y0; fy < y1 && x0 < x1; ++fy) {
    const auto [first, last] = WriteRow(frame_ + static_cast<size_t>(fy) * pitch_ + x0,
                                        src + static_cast<size_t>(fy - top) * w + (x0 - left), x1 - x0);
    changed = Bounding(changed, {x0 + first, fy, x0 + last, fy + 1});
  }
  if (form_) form_->MarkDrawn(changed);
  return 1;
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
  const int left = originX_ + x, top = originY_ + y;
  const int x0 = std::max(left, clipLeft_), x1 = std::min(left + bitmap.Width(), clipRight_);
  const int y0 = std::max(top, clipTop_), y1 = std::min(top + bitmap.Height(), clipBottom_);
  TRect changed;
  for (int fy = y0; fy < y1; ++fy) {
    int first = x1, last = x0;
    for (int fx = x0; fx < x1; ++fx) {
      TPixel& pixel = frame_[static_cast<size_t>(fy) * pitch_ + fx];
      const TPixel colour = bitmap.GetPixel(fx - left, fy - top);
      if (pixel == colour) continue;
      pixel = colour;
      first = std::min(first, fx);
      last = fx + 1;
    }
    changed = Bounding(changed, {first, fy, last, fy + 1});
  }
  if (form_) form_->MarkDrawn(changed);
}

// ---- controls ----

// A new control has no size yet: it covers nothing until it gets bounds.
TControl::TControl(TForm* owner) : owner_(owner) {
  if (owner_) owner_->controls_.push_back(this);
}

TControl::~TControl() {
  if (owner_) owner_->Remove(this);
}

void TControl::Invalidate() {
  if (owner_ && visible_) owner_->InvalidateRect(BoundsRect());
}

void TControl::SetLeft(int v) { SetBounds(v, top_, width_, height_); }
void TControl::SetTop(int v) { SetBounds(left_, v, width_, height_); }
void TControl::SetWidth(int v) { SetBounds(left_, top_, v, height_); }
void TControl::SetHeight(int v) { SetBounds(left_, top_, width_, v); }

void TControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  Invalidate();  // where it was
  left_ = left, top_ = top, width_ = width, height_ = height;
  Invalidate();
}

void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  if (owner_) owner_->InvalidateRect(BoundsRect());
}

void TControl::SetEnabled(bool v) { enabled_ = v; }

bool TControl::Contains(int formX, int formY) const {
  return formX >= left_ && formX < left_ + width_ && formY >= top_ && formY < top_ + height_;
}

TImage::TImage(TForm* owner) : TControl(owner) {
  Picture.OnChange = [this] { PictureChanged(); };
}

void TImage::SetAutoSize(bool v) {
  autoSize_ = v;
  PictureChanged();
}

void TImage::PictureChanged() {
  if (autoSize_ && !Picture.Empty()) SetBounds(Left(), Top(), Picture.Width(), Picture.Height());
  Invalidate();
}

void TImage::Paint(TCanvas& canvas) {
  if (const TBitmap* bitmap = Picture.BitmapOrNull()) canvas.Draw(0, 0, *bitmap);
}

TPaintBox::TPaintBox(TForm* owner) : TControl(owner) {}

TCanvas TPaintBox::Canvas() { return Owner()->CanvasFor(*this); }

void TPaintBox::Repaint() {
  if (Visible() && OnPaint) OnPaint(this);
}

void TPaintBox::Paint(TCanvas& canvas) {
  (void)canvas;  // OnPaint asks for Canvas() itself
  if (OnPaint) OnPaint(this);
}

// ---- timers ----

TTimer::TTimer(TForm* owner) : owner_(owner) {
  if (owner_) owner_->timers_.push_back(this);
  Restart();
}

TTimer::~TTimer() {
  if (owner_) owner_->timers_.erase(std::find(owner_->timers_.begin(), owner_->timers_.end(), this));
}

void TTimer::SetInterval(unsigned ms) {
  if (ms == interval_) return;
  interval_ = ms;
  Restart();
}

void TTimer::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Restart();
}

void TTimer::Restart() {
  THost* host = CurrentHost();
  due_ = (host ? host->NowMs() : 0) + EffectiveInterval();
}

// ---- the form ----

TForm::TForm() = default;

TForm::~TForm() {
  // What is still on the form is the form's to free.
  while (!controls_.empty()) delete controls_.back();
  while (!timers_.empty()) delete timers_.back();
}

THost* TForm::Host() const { return CurrentHost(); }

void TForm::Remove(TControl* control) {
  controls_.erase(std::find(controls_.begin(), controls_.end(), control));
  if (hover_ == control) hover_ = nullptr;
  if (captured_ == control) captured_ = nullptr;
  if (control->Visible()) InvalidateRect(control->BoundsRect());
}

void TForm::SetCaption(const std::string& c) {
  caption_ = c;
  if (THost* host = Host()) host->SyncWindow(*this);
}

void TForm::SetClientWidth(int w) { Resize(std::max(w, 0), frame_.height); }

void TForm::SetClientHeight(int h) { Resize(frame_.width, std::max(h, 0)); }

// The dirty rectangles of the old size may stick out of the new one: the
// frame starts afresh, all of it to be painted.
void TForm::Resize(int width, int height) {
  ResizeFrame(frame_, width, height, kFormColour);
  if (THost* host = Host()) host->SyncWindow(*this);
}

void TForm::SetPosition(int left, int top) {
  if (left == left_ && top == top_) return;
  left_ = left, top_ = top;
  if (THost* host = Host()) host->SyncWindow(*this);
}

void TForm::StartScaling() {
  designWidth_ = frame_.width;
  designHeight_ = frame_.height;
  THost* host = Host();
  if (!host) return;
  const TRect area = host->ScreenArea(*this);
  startingScale_ = frame_.scale =
      FittingScale(WindowScaleOf(host->ContentScale()), frame_.width, frame_.height, area);
  FitOnScreen(left_, top_, WindowWidth(), WindowHeight(), area);
  host->SyncWindow(*this);
}

// The fit is judged at the form's largest size, so that expanding a
// collapsed window never takes it off the screen.
void TForm::SetScale(int n) {
  THost* host = Host();
  const TRect area = host ? host->ScreenArea(*this) : TRect{};
  n = FittingScale(n, std::max(frame_.width, designWidth_), std::max(frame_.height, designHeight_), area);
  if (n == frame_.scale) return;
  const int centreX = left_ + WindowWidth() / 2, centreY = top_ + WindowHeight() / 2;
  frame_.scale = n;
  left_ = centreX - WindowWidth() / 2;
  top_ = centreY - WindowHeight() / 2;
  FitOnScreen(left_, top_, WindowWidth(), WindowHeight(), area);
  Invalidate();
  if (host) host->SyncWindow(*this);
}

void TForm::SetIcon(const TBitmap& icon) {
  icon_ = icon;
  if (THost* host = Host()) host->SyncWindow(*this);
}

void TForm::Close() {
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  if (action == caNone) return;
  if (action == caMinimize) {
    if (THost* host = Host()) host->Minimize();
  } else if (Application) {
    Application->Terminate();
  }
}

void TForm::BeginCaptionDrag() {
  captured_ = nullptr;
  dragging_ = true;
  if (THost* host = Host()) host->BeginWindowDrag(*this);
}

// ---- input ----

TControl* TForm::ControlAt(int x, int y, bool enabledOnly) const {
  if (x < 0 || y < 0 || x >= frame_.width || y >= frame_.height) return nullptr;
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (c->Visible() && (c->Enabled() || !enabledOnly) && c->Contains(x, y)) return c;
  }
  return nullptr;
}

void TForm::SetPointer(int x, int y) {
  pointerX_ = x, pointerY_ = y;
  pointerInside_ = x >= 0 && y >= 0 && x < frame_.width && y < frame_.height;
}

// The control that took the button down keeps the mouse until the button
// comes up, unless it has gone away or been hidden or disabled meanwhile.
void TForm::MouseMove(int x, int y, TShiftState shift) {
  SetPointer(x, y);
  if (!dragging_) {
    TControl* target = captured_ && captured_->Visible() && captured_->Enabled()
                           ? captured_
                           : ControlAt(x, y, true);
    if (target && target->OnMouseMove)
      target->OnMouseMove(target, shift, x - target->Left(), y - target->Top());
  }
  UpdateHover();
}

void TForm::MouseDown(int x, int y, TMouseButton button, TShiftState shift) {
  (void)shift;
  SetPointer(x, y);
  if (!dragging_) {
    captured_ = ControlAt(x, y, true);
    captureButton_ = button;
  }
  UpdateHover();
}

// A click is a left button that went down and came up over the same control,
// the topmost shown and enabled one there both times.
void TForm::MouseUp(int x, int y, TMouseButton button, TShiftState shift) {
  (void)shift;
  SetPointer(x, y);
  if (dragging_) {
    if (button == mbLeft) EndCaptionDrag();
  } else {
    TControl* down = captured_;
    const bool wasLeft = captureButton_ == mbLeft;
    captured_ = nullptr;
    TControl* target = ControlAt(x, y, true);
    if (button == mbLeft && wasLeft && down && down == target && target->OnClick)
      target->OnClick(target);
  }
  UpdateHover();
}

void TForm::KeyDown(uint16_t key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TForm::MouseLeaveWindow() {
  pointerInside_ = false;
  UpdateHover();
}

// Pointer-left goes out before pointer-entered. A handler may change what lies
// under the pointer (a hover picture of another size), so the search runs
// again; a few rounds settle any sane form.
void TForm::UpdateHover() {
  if (inHover_) return;
  inHover_ = true;
  for (int round = 0; round < 4; ++round) {
    TControl* now = pointerInside_ ? ControlAt(pointerX_, pointerY_, false) : nullptr;
    if (now == hover_) break;
    TControl* old = hover_;
    hover_ = now;
    if (old) old->MouseLeave();
    if (now) now->MouseEnter();
  }
  inHover_ = false;
  const int cursor = hover_ ? hover_->Cursor() : crDefault;
  if (cursor != shownCursor_) {
    shownCursor_ = cursor;
    if (THost* host = Host()) host->SetCursor(cursor);
  }
}

// ---- painting ----

TCanvas TForm::CanvasFor(const TControl& control) {
  TRect clip = control.Visible() ? Intersect(control.BoundsRect(), ClientRect()) : TRect{};
  if (painting_) clip = Intersect(clip, paintClip_);
  TCanvas canvas(frame_.pixels.data(), frame_.width, control.Left(), control.Top(), clip.left, clip.top,
                 clip.right, clip.bottom);
  canvas.form_ = this;
  return canvas;
}

void TForm::InvalidateRect(const TRect& r) { frame_.repaint.Add(Intersect(r, ClientRect())); }

void TForm::MarkDrawn(const TRect& r) { frame_.present.Add(Intersect(r, ClientRect())); }

void TForm::SetOnScreen(bool v) {
  if (v == onScreen_) return;
  onScreen_ = v;
  if (!v) return;
  CatchUpTimers();
  MarkDrawn();
}

// A timer that only draws and fell due while the window was unseen missed
// every period since: it hears how many at once, and keeps its phase.
void TForm::CatchUpTimers() {
  THost* host = Host();
  const uint64_t now = host ? host->NowMs() : 0;
  for (size_t i = 0; i < timers_.size(); ++i) {
    TTimer* t = timers_[i];
    if (!t->drawsOnly_ || !t->Running() || t->due_ > now) continue;
    const uint64_t period = t->EffectiveInterval();
    const uint64_t missed = (now - t->due_) / period + 1;
    t->due_ += missed * period;
    if (t->OnCatchUp)
      t->OnCatchUp(t, static_cast<unsigned>(std::min<uint64_t>(missed, UINT32_MAX)));
    else
      t->OnTimer(t);
  }
}

// A paint handler may invalidate again: that waits for the next PaintAll.
void TForm::PaintAll() {
  TRegion dirty;
  std::swap(dirty, frame_.repaint);
  for (const TRect& r : dirty.Rects()) PaintRect(r);
}

void TForm::PaintRect(const TRect& r) {
  for (int y = r.top; y < r.bottom; ++y)
    std::fill_n(frame_.pixels.begin() + static_cast<long>(y) * frame_.width + r.left, r.Width(), kFormColour);
  painting_ = true;
  paintClip_ = r;
  for (size_t i = 0; i < controls_.size(); ++i) {
    TControl* c = controls_[i];
    if (!c->Visible() || !Overlaps(c->BoundsRect(), r)) continue;
    TCanvas canvas = CanvasFor(*c);
    c->Paint(canvas);
  }
  painting_ = false;
  MarkDrawn(r);
}

// ---- timers on the form ----

// A timer that is late by several periods ticks once and keeps its phase.
void TForm::RunDueTimers(uint64_t nowMs) {
  for (size_t i = 0; i < timers_.size(); ++i) {
    if (Application && Application->Terminated()) break;
    TTimer* t = timers_[i];
    if (!t->Running() || Sleeping(*t) || t->due_ > nowMs) continue;
    const uint64_t period = t->EffectiveInterval();
    t->due_ += ((nowMs - t->due_) / period + 1) * period;
    t->OnTimer(t);
  }
  UpdateHover();
}

uint64_t TForm::NextTimerDue(uint64_t slackMs) const {
  uint64_t next = UINT64_MAX;
  for (const TTimer* t : timers_)
    if (t->Running() && !Sleeping(*t)) next = std::min(next, t->due_);
  if (next == UINT64_MAX) return next;
  uint64_t last = next;
  for (const TTimer* t : timers_)
    if (t->Running() && !Sleeping(*t) && t->due_ - next <= slackMs) last = std::max(last, t->due_);
  return last;
}

// ---- the application ----

TApplication::TApplication(THost* host) : host_(host) {
  Application = this;
  if (host_) SetCurrentHost(host_);
}

TApplication::~TApplication() {
  if (windowCreated_) host_->DestroyWindow();
  otherForms_.clear();
  mainForm_.reset();
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {}

void TApplication::AdoptMainForm(std::unique_ptr<TForm> form) {
  TForm* raw = form.get();
  if (mainForm_)
    otherForms_.push_back(std::move(form));
  else
    mainForm_ = std::move(form);
  if (raw->OnCreate) raw->OnCreate(raw);
}

void TApplication::Minimize() {
  if (host_) host_->Minimize();
}

void TApplication::ShowException(const std::string& message) {
  std::string text = message;
  if (!text.empty() && text.back() != '.') text += '.';
  if (host_)
    host_->ErrorBox(text, Title);
  else
    ShowMessageBox(text, Title);
}

void TApplication::Run() {
  TForm* form = MainForm();
  if (terminated_ || !form || !host_) return;
  form->StartScaling();
  host_->CreateWindow(*form);
  windowCreated_ = true;
  host_->ShowWindow(*form);
  shown_ = true;
  form->Invalidate();
  while (!terminated_) {
    ProcessMessages(UINT64_MAX);
    if (!terminated_ && OnIdle) OnIdle(this);
  }
  host_->DestroyWindow();
  windowCreated_ = false;
}

// Timers falling due this close together share one wake-up: the earlier
// ones wait for the last (a meter's 40 ms and the effect's period drift
// apart a millisecond a tick and would otherwise wake the loop twice).
constexpr uint64_t kTimerSlackMs = 4;

// One turn: wait for events until the next timer or present is due, hand the
// events over, run the due timers, then present what was drawn if about a
// display refresh has passed since the last present. While the window cannot
// be seen the turn paints but presents nothing, and no present wakes it.
void TApplication::ProcessMessages(uint64_t maxWaitMs) {
  if (!host_) return;
  TForm* form = MainForm();
  const uint64_t now = host_->NowMs();
  uint64_t deadline = maxWaitMs > UINT64_MAX - now ? UINT64_MAX : now + maxWaitMs;
  if (form) {
    uint64_t due = form->NextTimerDue(kTimerSlackMs);
    if (shown_ && form->OnScreen() && form->NeedsPresent()) {
      // The present waits until it may go (a quarter refresh early, as
      // below), or a little longer for a timer due just after, whose turn
      // then presents it too. Waiting the whole refresh instead would lock a
      // frame that once came late into a wake-up of its own every frame.
      const uint64_t refresh = host_->RefreshMs();
      const uint64_t earliest = presented_ ? lastPresentMs_ + refresh - refresh / 4 : now;
      due = due >= earliest && due - earliest <= kTimerSlackMs ? due : std::min(due, earliest);
    }
    deadline = std::min(deadline, due);
  }
  if (!host_->PumpEvents(form, deadline > now ? deadline - now : 0)) terminated_ = true;
  if (terminated_ || !form) return;

  form->UpdateHover();
  form->RunDueTimers(host_->NowMs());
  if (terminated_) return;

  // A frame may go out up to a quarter of a refresh early: a frame drawn on a
  // timer then rides the timer's own wake-up even when the previous present
  // came a millisecond late, instead of costing a wake-up of its own.
  const uint64_t after = host_->NowMs();
  const uint64_t refresh = host_->RefreshMs();
  if (!shown_) return;
  if (!form->OnScreen()) {
    if (form->NeedsRepaint()) form->PaintAll();
    return;
  }
  if (form->NeedsPresent() && (!presented_ || after + refresh / 4 >= lastPresentMs_ + refresh)) {
    if (form->NeedsRepaint()) form->PaintAll();
    host_->Present(form->Frame());
    form->ClearNeedsPresent();
    presented_ = true;
    lastPresentMs_ = after;
  }
}
