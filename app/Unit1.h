// The main window: its design (every control in paint order), the start-up
// sequence and the two ways of ending.
#pragma once

#include <cstdint>
#include <string>

#include "app/actions.h"
#include "controls/HotImage.h"
#include "framework/forms.h"
#include "playback/catalogue.h"

// Program-wide playback state, beside the main window; all zero at start.
extern int8_t CurrentTrack;     // row being played
extern uint32_t MusicHandle;    // the audio library's handle of the module loaded last
extern uint8_t PauseFlag;
extern uint8_t TextureToggle;
extern int32_t TriggerCount;
extern int32_t EffectFrame;

// Sizes of the start-up buffers.
constexpr uint32_t kStagingBytes = kLargestModuleBytes;  // one module at a time
constexpr uint32_t kMaskBytes = 48000;
constexpr uint32_t kLogoBytes = 47000;

// The mask entry, read at start-up and kept until the end; nothing reads it.
extern uint8_t* MaskBuffer;

// Folder that holds data.dat: the executable's own (set by the entry; tests
// point it elsewhere).
extern std::string PackFolder;

class TForm1 : public TForm {
 public:
  TForm1();
  ~TForm1() override;

  // Design names, in paint order.
  TImage* Image7;
  TImage* Image2;
  TImage* Image3;
  TImage* Image1;
  TImage* Image4;
  THotImage* HotImage1;
  THotImage* HotImage2;
  THotImage* HotImage3;
  THotImage* HotImage4;
  THotImage* HotImage5;
  THotImage* HotImage6;
  TImage* right[10];  // right1 .. right10
  TImage* left[10];   // left1 .. left10
  TPaintBox* PaintBox1;
  TPaintBox* PaintBox2;
  TPaintBox* PaintBox3;
  TPaintBox* PaintBox4;
  THotImage* HotImage7;
  THotImage* HotImage8;
  TImage* Image5;
  TImage* Image6;
  TPaintBox* PaintBox5;

  TTimer* Timer1;       // 40 ms: level meters
  TTimer* scrolltimer;  // 2000 ms: credits scroller
  TTimer* effecttimer;  // 1 ms (16 ms in practice): rotozoom frame

  void FormCreate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  // A key runs the action its row of the key table names (app/actions.h).
  void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
  void HotImage6Click(TObject* Sender);
  void HotImage1Click(TObject* Sender);  // previous
  void HotImage2Click(TObject* Sender);  // next
  void HotImage3Click(TObject* Sender);  // play, or enter the hidden part when armed
  void HotImage4Click(TObject* Sender);  // pause
  void Image5Click(TObject* Sender);     // first trigger
  void Image6Click(TObject* Sender);     // second trigger
  void Image7Click(TObject* Sender);     // leave the hidden part
  void Timer1Timer(TObject* Sender);
  // Drag surfaces: with the left button held the window follows the pointer.
  void Image1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void PaintBox3MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void PaintBox4MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void HotImage5Click(TObject* Sender);  // collapse
  void HotImage8Click(TObject* Sender);  // expand
  void HotImage7Click(TObject* Sender);  // minimise
  void scrolltimerTimer(TObject* Sender);
  void effecttimerTimer(TObject* Sender);
  // The scroller and the effect back from an unseen window: as if they had
  // ticked `missed` times meanwhile.
  void scrolltimerCatchUp(TObject* Sender, unsigned missed);
  void effecttimerCatchUp(TObject* Sender, unsigned missed);
  void PaintBox1Paint(TObject* Sender);
  void PaintBox2Paint(TObject* Sender);
  void PaintBox3Paint(TObject* Sender);
  void PaintBox4Paint(TObject* Sender);
  void PaintBox5Paint(TObject* Sender);

  // Runs an action (app/actions.h), as a key or a media control asks: the
  // transport actions press their button, which clicks only while it is
  // enabled; play/pause presses play after a pause and pause while playing.
  void Run(DiskAction action);
  THotImage* PlayPauseButton() const { return PauseFlag ? HotImage3 : HotImage4; }
  void Press(THotImage* button);

  // Both panels for the current track, put on the screen at once.
  void RedrawTrackPanels();

  // True once the audio library has been closed: no audio call follows.
  bool LibraryClosed() const { return libraryClosed_; }
  int TeardownCount() const { return teardowns_; }

 private:
  void Teardown();
  // Draws the credit line CreditIndex into the scroller and shows it.
  void ShowCreditLine();
  // Puts the twenty meter segments in the bottom bar.
  void PlaceMeters();
  // The one way playback switches to a catalogue row. False when the module
  // would not load: the failure has then been reported and the application
  // is ending.
  bool StartTrack(int row);
  void EnterHiddenPart();
  // Collapse and expand: the same steps, up or down by `by` pixels.
  void Fold(int by);
  // A start-up or track-change failure: the box, CloseLibrary where the
  // library was opened, and the end of the application.
  void Fail(const char* text, const char* caption, bool closeLibrary);

  bool ending_ = false;  // a teardown or a failure has run
  bool libraryClosed_ = false;
  int teardowns_ = 0;
};

extern TForm1* Form1;
