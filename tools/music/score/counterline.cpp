#include "tools/music/score/counterline.h"

#include <algorithm>

namespace {

constexpr int kUnderLead = 3;  // the line keeps at least this far under the lead
constexpr int kLongestMove = 7;

}  // namespace

int SoundingPitch(const std::vector<Note>& lead, int row) {
  int pitch = kNoNote;
  for (const Note& n : lead) {
    if (n.row > row) break;
    pitch = n.row + n.length > row ? n.pitch : kNoNote;
  }
  return pitch;
}

std::vector<Note> CounterLine(const std::vector<Note>& lead, const std::vector<Chord>& chords, int rowsPerBar,
                              int low, int high, const std::vector<Chord>& late) {
  const int step = rowsPerBar % 8 == 0 ? rowsPerBar / 2 : rowsPerBar;
  std::vector<Note> line;
  int previous = kNoNote, leadBefore = kNoNote;
  const int rows = rowsPerBar * static_cast<int>(chords.size());
  for (int row = 0; row < rows; row += step) {
    const int leadNow = SoundingPitch(lead, row);
    const int ceiling = leadNow == kNoNote ? high : std::min(high, leadNow - kUnderLead);
    const size_t bar = static_cast<size_t>(row / rowsPerBar);
    const bool second = row % rowsPerBar >= kChangeRow && bar < late.size();
    std::vector<int> tones = PitchesIn(ChordClasses(second ? late[bar] : chords[bar]), low, high);
    std::vector<int> under;
    for (int p : tones)
      if (p <= ceiling) under.push_back(p);
    if (under.empty()) under.push_back(tones.front());
    int pick;
    if (previous == kNoNote) {
      // Start in the middle of the range, some way under the lead, with room
      // to move either way.
      const int middle = (low + high) / 2;
      pick = NearestOf(under, leadNow == kNoNote ? middle : std::min(middle, leadNow - 2 * kUnderLead));
    } else {
      // Against the lead: the nearest chord tone on the other side of the
      // line's last note; where the lead holds, the nearest other tone.
      const int leadMove = leadNow == kNoNote || leadBefore == kNoNote ? 0 : leadNow - leadBefore;
      pick = kNoNote;
      for (int p : under) {
        const int move = p - previous;
        const bool against = leadMove > 0 ? move < 0 : leadMove < 0 ? move > 0 : move != 0;
        const bool nearer = pick == kNoNote || std::abs(move) < std::abs(pick - previous);
        if (against && std::abs(move) <= kLongestMove && nearer) pick = p;
      }
      if (pick == kNoNote) pick = NearestOf(under, previous);
    }
    line.push_back(Note{row, step, pick});
    previous = pick;
    if (leadNow != kNoNote) leadBefore = leadNow;
  }
  return line;
}
