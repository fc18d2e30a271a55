// The window framework stand-in: an application object, one borderless form,
// picture images, paint boxes, labels and window timers. This file is pure
// logic: the form paints into a frame of its own (framework/frame.h), which a
// host presents, and talks to the screen,
// the clock and the message boxes only through a THost (framework/host.h), so
// that tests drive it headless with a recording host and a clock of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/frame.h"
#include "framework/graphics.h"
#include "framework/region.h"

class THost;
class TForm;

// Mouse buttons and keys held during a mouse event.
using TShiftState = uint32_t;
enum : uint32_t { ssShift = 1u, ssAlt = 2u, ssCtrl = 4u, ssLeft = 8u, ssRight = 16u, ssMiddle = 32u };
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TCursor { crDefault, crHandPoint };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

// Keys as the host hands them to the form: the framework's virtual key
// numbers, for the keys the program answers.
enum : uint16_t {
  vkSpace = 0x20,
  vkLeft = 0x25,
  vkRight = 0x27,
  vk0 = 0x30,
  vkQ = 0x51,
  vkNumpad0 = 0x60,
  vkAdd = 0x6B,       // the keypad's +
  vkSubtract = 0x6D,  // the keypad's -
  vkMediaNextTrack = 0xB0,
  vkMediaPrevTrack = 0xB1,
  vkMediaStop = 0xB2,
  vkMediaPlayPause = 0xB3,
  vkOemPlus = 0xBB,  // the = / + key
  vkOemMinus = 0xBD  // the - / _ key
};
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;

// What a paint box draws on: a window into the form's framebuffer whose origin
// is the paint box's top-left corner, clipped to the paint box. Drawing tells
// the form which pixels it changed (those only: the same picture drawn again
// changes nothing and so asks for no present).
class TCanvas {
 public:
  TCanvas(TPixel* frame, int pitch, int originX, int originY, int clipLeft, int clipTop,
          int clipRight, int clipBottom);
  // Copies a w x h block of pixels (rows of w, top-down) to (x, y) of the
  // canvas; what falls outside the clip rectangle is left out. Answers 1.
  int CopyPixels(int x, int y, const TPixel* src, int w, int h);
  void Draw(int x, int y, const TBitmap& bitmap);

 private:
  TPixel* frame_;
  int pitch_, originX_, originY_, clipLeft_, clipTop_, clipRight_, clipBottom_;
  TForm* form_ = nullptr;
  friend class TForm;
};

// A control on the form. It puts itself on its owner at construction and takes
// itself off at destruction; the form frees the controls still on it when it
// is destroyed, so a control may be a member of the form or made with new.
class TControl : public TObject {
 public:
  explicit TControl(TForm* owner);
  ~TControl() override;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Visible() const { return visible_; }
  bool Enabled() const { return enabled_; }
  TCursor Cursor() const { return cursor_; }
  void SetLeft(int v);
  void SetTop(int v);
  void SetWidth(int v);
  void SetHeight(int v);
  void SetBounds(int left, int top, int width, int height);
  void SetVisible(bool v);
  void SetEnabled(bool v);
  void SetCursor(TCursor c) { cursor_ = c; }

  bool Contains(int formX, int formY) const;
  TRect BoundsRect() const { return RectOf(left_, top_, width_, height_); }
  TForm* Owner() const { return owner_; }

  // The pointer-entered and pointer-left notifications; sent to disabled
  // controls too. A control that replaces them does not call these.
  virtual void MouseEnter() {}
  virtual void MouseLeave() {}
  // Paints the control into the form's framebuffer.
  virtual void Paint(TCanvas& canvas) { (void)canvas; }

  TNotifyEvent OnClick;
  TMouseMoveEvent OnMouseMove;

 protected:
  // Asks for the control's area to be painted again (nothing while hidden).
  void Invalidate();

 private:
  TForm* owner_;
  std::string name_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true, enabled_ = true;
  TCursor cursor_ = crDefault;
};

// A picture image. With AutoSize it takes the size of its picture (an empty
// picture leaves the size alone, so an image that shows nothing for a while
// keeps its place under the pointer); a control narrower than its picture
// shows the picture's left part.
class TImage : public TControl {
 public:
  explicit TImage(TForm* owner);
  TPicture Picture;
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  void Paint(TCanvas& canvas) override;

 protected:
  void PictureChanged();

 private:
  bool autoSize_ = false;
};

// A control that paints only through OnPaint, on a canvas of its own area.
class TPaintBox : public TControl {
 public:
  explicit TPaintBox(TForm* owner);
  // The canvas of the paint box as it stands now; drawing on it goes to the
  // framebuffer at once and is presented with the next frame. A hidden paint
  // box's canvas draws nothing. Valid until the form's client size changes.
  TCanvas Canvas();
  // Runs OnPaint at once, without waiting for the message loop.
  void Repaint();
  void Paint(TCanvas& canvas) override;
  TNotifyEvent OnPaint;
};

struct TFont {
  TPixel Color = 0;
  bool Bold = false;
};

// A label: only its font colour and bold style are kept; it draws nothing.
class TLabel : public TControl {
 public:
  explicit TLabel(TForm* owner) : TControl(owner) {}
  std::string Caption;
  TFont Font;
};

// A window timer. It ticks on the user-interface thread; an interval below the
// framework's 16 ms clock is raised to 16 ms, and an interval of 0 or a
// missing OnTimer stops it. Enabling it or changing its interval starts its
// period afresh. Like a control, the form frees it if it is still there.
class TTimer : public TObject {
 public:
  explicit TTimer(TForm* owner);
  ~TTimer() override;
  unsigned Interval() const { return interval_; }
  unsigned EffectiveInterval() const { return interval_ < kMinInterval ? kMinInterval : interval_; }
  bool Enabled() const { return enabled_; }
  void SetInterval(unsigned ms);
  void SetEnabled(bool v);
  TNotifyEvent OnTimer;
  // Enabled, with an interval and a handler.
  bool Running() const { return enabled_ && interval_ != 0 && OnTimer; }

  // A timer whose work only changes what is drawn. While its form cannot be
  // seen it does not tick, and so wakes nobody; when the form comes back it
  // catches up in one step, before the first present: OnCatchUp hears how
  // many ticks it missed (without one, OnTimer runs once), and the timer
  // keeps its phase.
  bool DrawsOnly() const { return drawsOnly_; }
  void SetDrawsOnly(bool v) { drawsOnly_ = v; }
  std::function<void(TObject* Sender, unsigned missed)> OnCatchUp;

  static constexpr unsigned kMinInterval = 16;

 private:
  friend class TForm;
  void Restart();
  TForm* owner_;
  unsigned interval_ = 1000;
  bool enabled_ = true;
  bool drawsOnly_ = false;
  uint64_t due_ = 0;  // host clock, ms
};

// The borderless main form. Controls paint in the order they were created,
// later over earlier.
class TForm : public TObject {
 public:
  TForm();
  ~TForm() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& c);
  int ClientWidth() const { return frame_.width; }
  int ClientHeight() const { return frame_.height; }
  void SetClientWidth(int w);
  void SetClientHeight(int h);
  int Left() const { return left_; }
  int Top() const { return top_; }
  void SetPosition(int left, int top);
  // The window's scale: it shows the client area with every pixel an
  // n x n square (1 to 4). Client coordinates, sizes and the framebuffer stay
  // those of 1x; the host draws and reads the pointer through the scale.
  int Scale() const { return frame_.scale; }
  int WindowWidth() const { return frame_.width * frame_.scale; }
  int WindowHeight() const { return frame_.height * frame_.scale; }
  // The scale the desktop asked for at the start.
  int StartingScale() const { return startingScale_; }
  // Takes the desktop's scale, at most what fits the screen, and moves the
  // window the least needed to fit on the screen. Run once, before the
  // window is created.
  void StartScaling();
  // A new scale (clamped to 1..4 and to what fits the screen at the form's
  // largest size); the window keeps its centre where it was, inside the
  // screen.
  void SetScale(int n);
  // The window's icon: transparent wherever it has the colour of its
  // bottom-left pixel.
  void SetIcon(const TBitmap& icon);
  const TBitmap& Icon() const { return icon_; }

  TNotifyEvent OnCreate;
  TCloseEvent OnClose;
  TKeyEvent OnKeyDown;

  // A close request from the system: runs OnClose with the action caHide;
  // caNone keeps the program running, caMinimize minimises it, anything else
  // ends the application.
  void Close();

  // The stand-in of releasing the capture and sending the caption-drag
  // message: the window follows the pointer until the left button is released.
  // Meanwhile mouse events go to the drag, not to the controls.
  void BeginCaptionDrag();
  // The left button came up: the drag is over (the host or MouseUp says so).
  void EndCaptionDrag() { dragging_ = false; }
  bool Dragging() const { return dragging_; }

  // Input, from the host or from a test. Coordinates are client pixels.
  void MouseMove(int x, int y, TShiftState shift);
  void MouseDown(int x, int y, TMouseButton button, TShiftState shift);
  void MouseUp(int x, int y, TMouseButton button, TShiftState shift);
  void MouseLeaveWindow();
  // A key went down (never its repeats) while the window had the focus: it
  // goes to OnKeyDown.
  void KeyDown(uint16_t key, TShiftState shift);
  // Re-evaluates which control is under the (still) pointer and sends
  // pointer-left then pointer-entered when it changed. Run after every event.
  void UpdateHover();
  TControl* HoverControl() const { return hover_; }
  // Where the pointer was at the last mouse event, in client pixels.
  int PointerX() const { return pointerX_; }
  int PointerY() const { return pointerY_; }

  // Painting: controls report the rectangles they changed (the frame's
  // repaint region); the next present repaints just those, every control that
  // meets them in order, clipped to them. Direct canvas drawing lands in the
  // framebuffer at once and asks only for a present of what it changed (the
  // frame's present region).
  // Invalidate: the whole client area is to be painted again.
  void Invalidate() { InvalidateRect(ClientRect()); }
  void InvalidateRect(const TRect& r);
  // The whole window is to be presented again (shown, exposed, resized).
  void MarkDrawn() { MarkDrawn(ClientRect()); }
  // These pixels of the framebuffer changed and are to be presented.
  void MarkDrawn(const TRect& r);
  // Paints the repaint region: fills it with the form's colour and paints
  // every visible control that meets it over it in order, clipped to it. The
  // result is the same as painting the whole form. Invalidate() then
  // PaintAll() repaints everything.
  void PaintAll();
  bool NeedsRepaint() const { return !frame_.repaint.Empty(); }
  // A canvas on a control's area of the framebuffer (empty when it is hidden);
  // while the form paints, clipped to what it paints.
  TCanvas CanvasFor(const TControl& control);
  // What the form shows: the framebuffer, what is still to be painted and
  // presented, the scale.
  const TFrame& Frame() const { return frame_; }
  TRect ClientRect() const { return FrameRect(frame_); }
  // Something is to be painted or presented.
  bool NeedsPresent() const { return !frame_.present.Empty() || !frame_.repaint.Empty(); }
  // The host presented the frame: nothing is waiting for the screen.
  void ClearNeedsPresent() { frame_.present.Clear(); }
  // Whether the window can be seen: the host says no while it is minimised
  // or hidden. The loop then paints as usual but presents nothing, and the
  // timers that only draw stand still; when the window comes back they catch
  // up and the whole of it is presented.
  bool OnScreen() const { return onScreen_; }
  void SetOnScreen(bool v);

  // Timers: run every due timer's OnTimer once (a timer late by several
  // periods ticks once and keeps its phase), and say when the next one is
  // due (UINT64_MAX when none). While the window cannot be seen, the timers
  // that only draw are neither run nor waited for. With a slack, the answer is when the last of
  // the timers falling due within slackMs of the first is due, so that one
  // wake-up serves them all; none runs early.
  void RunDueTimers(uint64_t nowMs);
  uint64_t NextTimerDue(uint64_t slackMs = 0) const;

  const std::vector<TControl*>& Controls() const { return controls_; }
  const std::vector<TTimer*>& Timers() const { return timers_; }
  THost* Host() const;

 private:
  friend class TControl;
  friend class TTimer;
  TControl* ControlAt(int x, int y, bool enabledOnly) const;
  void Resize(int width, int height);
  void SetPointer(int x, int y);
  void Remove(TControl* control);
  void PaintRect(const TRect& r);
  bool Sleeping(const TTimer& t) const { return t.drawsOnly_ && !onScreen_; }
  void CatchUpTimers();

  std::string caption_;
  int left_ = 0, top_ = 0;
  int startingScale_ = 1;
  int designWidth_ = 0, designHeight_ = 0;  // the client size when scaling started
  TBitmap icon_;
  std::vector<TControl*> controls_;
  std::vector<TTimer*> timers_;
  TFrame frame_;
  TControl* hover_ = nullptr;
  TControl* captured_ = nullptr;
  int pointerX_ = -1, pointerY_ = -1;
  bool pointerInside_ = false;
  bool painting_ = false;
  TRect paintClip_;  // what PaintAll paints now
  bool onScreen_ = true;
  bool dragging_ = false, inHover_ = false;
  TMouseButton captureButton_ = mbLeft;
  int shownCursor_ = -1;  // the cursor last given to the host
};

// The form's background (the system's button face); seen only where no
// control covers the client area.
constexpr TPixel kFormColour = 0xF0F0F0;

// The application object: one per program.
class TApplication : public TObject {
 public:
  explicit TApplication(THost* host);
  ~TApplication() override;

  void Initialize();
  std::string Title;

  // Creates the main form: constructs it (its design), runs OnCreate before
  // the window is shown, and keeps it as the main form.
  template <class T>
  T* CreateForm() {
    auto form = std::make_unique<T>();
    T* raw = form.get();
    AdoptMainForm(std::move(form));
    return raw;
  }

  // Creates and shows the main form's window (unless the application already
  // ended) and runs the message loop until Terminate; the window goes when
  // the loop ends. The loop sleeps until the next event, timer or present.
  void Run();
  // Asks the application to end; the loop ends at its next turn.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  void Minimize();
  // The framework's standard exception box: an error box captioned with the
  // title; the message gets a closing full stop if it has none.
  void ShowException(const std::string& message);
  // One turn of the loop: events, due timers, hover, present. Waits at most
  // maxWaitMs for an event. Tests call it with a host whose clock they drive.
  void ProcessMessages(uint64_t maxWaitMs = 0);

  TForm* MainForm() const { return mainForm_.get(); }
  THost* Host() const { return host_; }

  // Runs after every turn of Run's loop while the application goes on.
  TNotifyEvent OnIdle;

 private:
  void AdoptMainForm(std::unique_ptr<TForm> form);
  THost* host_;
  std::unique_ptr<TForm> mainForm_;
  std::vector<std::unique_ptr<TForm>> otherForms_;  // forms created after the main one
  bool terminated_ = false;
  bool shown_ = false, windowCreated_ = false;
  bool presented_ = false;
  uint64_t lastPresentMs_ = 0;
};

// The one application object of the program (set by TApplication's
// constructor, cleared by its destructor).
extern TApplication* Application;

// A modal box with an OK button and no owner window, on the current host;
// without one the caption and text go to standard error.
void ShowMessageBox(const std::string& text, const std::string& caption);
