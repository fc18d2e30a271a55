// The spectrogram as a picture: our own 3 x 5 pixel font for the labels, a
// dB colour scale, and libpng's simplified writer.
#include <png.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/music/report/spectrogram.h"

namespace {

// Each glyph is five rows top to bottom; a row's digit holds its three
// pixels, 4 the left one, 2 the middle, 1 the right.
struct Glyph {
  char c;
  const char* rows;
};
constexpr Glyph kFont[] = {
    {'0', "75557"}, {'1', "26227"}, {'2', "71747"}, {'3', "71317"}, {'4', "55711"}, {'5', "74717"},
    {'6', "74757"}, {'7', "71122"}, {'8', "75757"}, {'9', "75717"}, {'a', "25755"}, {'b', "65656"},
    {'c', "34443"}, {'d', "65556"}, {'e', "74647"}, {'f', "74644"}, {'g', "34553"}, {'h', "55755"},
    {'i', "72227"}, {'j', "11152"}, {'k', "55655"}, {'l', "44447"}, {'m', "57755"}, {'n', "65555"},
    {'o', "25552"}, {'p', "65644"}, {'q', "25563"}, {'r', "65655"}, {'s', "34216"}, {'t', "72222"},
    {'u', "55557"}, {'v', "55552"}, {'w', "55775"}, {'x', "55255"}, {'y', "55222"}, {'z', "71247"},
    {'-', "00700"}, {'.', "00002"}, {' ', "00000"},
};
constexpr int kScale = 2;                  // each font pixel is 2 x 2
constexpr int kAdvance = 4 * kScale;       // three pixels and a gap
constexpr int kLine = 6 * kScale;          // five rows and a gap
constexpr int kTop = 2 * kLine + 2;        // two lines of section labels
constexpr int kLeft = 3 * kAdvance + 4;    // "10k"
constexpr int kRight = 4 * kAdvance + 16;  // the colour bar and "-90"
constexpr int kBottom = kLine + 4;         // the seconds

struct Canvas {
  int width, height;
  std::vector<uint8_t> rgb;
  Canvas(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3, 0) {}
  void put(int x, int y, unsigned colour) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    p[0] = static_cast<uint8_t>(colour >> 16);
    p[1] = static_cast<uint8_t>(colour >> 8);
    p[2] = static_cast<uint8_t>(colour);
  }
  void text(int x, int y, const std::string& s, unsigned colour) {
    for (char ch : s) {
      const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      for (const Glyph& g : kFont) {
        if (g.c != lower) continue;
        for (int row = 0; row < 5; ++row)
          for (int col = 0; col < 3; ++col)
            if ((g.rows[row] - '0') & (4 >> col))
              for (int dy = 0; dy < kScale; ++dy)
                for (int dx = 0; dx < kScale; ++dx) put(x + col * kScale + dx, y + row * kScale + dy, colour);
      }
      x += kAdvance;
    }
  }
};

// Black through blue, purple, red and yellow to white as t goes 0 to 1.
unsigned HeatColour(double t) {
  struct Stop {
    double at;
    int r, g, b;
  };
  static const Stop kStops[] = {{0.0, 0, 0, 0},      {0.22, 20, 10, 90},    {0.45, 120, 20, 120},
                                {0.67, 220, 70, 30}, {0.83, 250, 200, 40}, {1.0, 255, 255, 255}};
  t = std::clamp(t, 0.0, 1.0);
  size_t i = 1;
  while (i + 1 < std::size(kStops) && t > kStops[i].at) ++i;
  const Stop& a = kStops[i - 1];
  const Stop& b = kStops[i];
  const double f = (t - a.at) / (b.at - a.at);
  auto mix = [f](int x, int y) { return static_cast<unsigned>(std::lround(x + (y - x) * f)); };
  return mix(a.r, b.r) << 16 | mix(a.g, b.g) << 8 | mix(a.b, b.b);
}

// The frequency at the middle of picture row y (0 at the top).
double RowHz(const PictureOptions& o, double y) {
  return o.highHz * std::pow(o.lowHz / o.highHz, y / o.height);
}

// The mean power of the spectrogram's columns in time [t0, t1) and bins in
// frequency [f0, f1), or of the nearest column and bin when none falls in.
double MeanPower(const Spectrogram& s, double t0, double t1, double f0, double f1) {
  const double columnSeconds = static_cast<double>(s.hop) / s.rate;
  const double centre = static_cast<double>(s.window) / 2 / s.rate;
  const long columns = static_cast<long>(s.columns());
  long c0 = std::lround(std::ceil((t0 - centre) / columnSeconds));
  long c1 = std::lround(std::ceil((t1 - centre) / columnSeconds));
  if (c1 <= c0) c1 = c0 + 1;
  c0 = std::clamp(c0, 0L, columns - 1);
  c1 = std::clamp(c1, c0 + 1, columns);
  long b0 = std::lround(std::ceil(f0 / s.binHz())), b1 = std::lround(std::ceil(f1 / s.binHz()));
  if (b1 <= b0) {
    b0 = std::lround((f0 + f1) / 2 / s.binHz());
    b1 = b0 + 1;
  }
  b0 = std::clamp(b0, 0L, static_cast<long>(s.bins) - 1);
  b1 = std::clamp(b1, b0 + 1, static_cast<long>(s.bins));
  double sum = 0;
  for (long c = c0; c < c1; ++c)
    for (long b = b0; b < b1; ++b) sum += s.column(static_cast<size_t>(c))[b];
  return sum / static_cast<double>((c1 - c0) * (b1 - b0));
}

}  // namespace

bool WriteSpectrogramPng(const Spectrogram& s, const std::vector<PictureMark>& marks, const PictureOptions& o,
                         const std::string& path, std::string* error) {
  if (s.columns() == 0) {
    *error = path + ": nothing to draw";
    return false;
  }
  const double seconds = static_cast<double>((s.columns() - 1) * s.hop + s.window) / s.rate;
  const int plotWidth = std::max(1, static_cast<int>(std::ceil(seconds * o.pixelsPerSecond)));
  Canvas canvas(kLeft + plotWidth + kRight, kTop + o.height + kBottom);
  const double range = -o.floorDb;

  for (int x = 0; x < plotWidth; ++x) {
    const double t0 = static_cast<double>(x) / o.pixelsPerSecond, t1 = t0 + 1.0 / o.pixelsPerSecond;
    for (int y = 0; y < o.height; ++y) {
      const double power = MeanPower(s, t0, t1, RowHz(o, y + 1), RowHz(o, y));
      const double db = power > 0 ? 10 * std::log10(power) : o.floorDb;
      canvas.put(kLeft + x, kTop + y, HeatColour((db - o.floorDb) / range));
    }
  }
  // The frequency grid and its labels.
  const struct {
    double hz;
    const char* label;
  } kGrid[] = {{100, "100"}, {1000, "1k"}, {10000, "10k"}};
  for (const auto& g : kGrid) {
    const int y = kTop + static_cast<int>(std::lround(o.height * std::log(o.highHz / g.hz) / std::log(o.highHz / o.lowHz)));
    for (int x = 0; x < plotWidth; x += 4) canvas.put(kLeft + x, y, 0x808080);
    canvas.text(0, y - 5 * kScale / 2, g.label, 0xC0C0C0);
  }
  // Seconds along the bottom, every 30.
  for (int t = 0; t <= seconds; t += 30) {
    const int x = kLeft + t * o.pixelsPerSecond;
    for (int y = 0; y < 3; ++y) canvas.put(x, kTop + o.height + y, 0xC0C0C0);
    canvas.text(x + 2, kTop + o.height + 3, std::to_string(t), 0xC0C0C0);
  }
  // The marks, their labels alternating between the two lines on top.
  for (size_t i = 0; i < marks.size(); ++i) {
    const int x = kLeft + static_cast<int>(std::lround(marks[i].seconds * o.pixelsPerSecond));
    for (int y = kTop - 2; y < kTop + o.height; y += (y < kTop ? 1 : 2)) canvas.put(x, y, marks[i].colour);
    canvas.text(x + 2, static_cast<int>(i % 2) * kLine, marks[i].label, marks[i].colour);
  }
  // The colour bar: floor at the bottom, 0 dB at the top, a label every 30 dB.
  const int barX = kLeft + plotWidth + 4;
  for (int y = 0; y < o.height; ++y)
    for (int x = 0; x < 8; ++x) canvas.put(barX + x, kTop + y, HeatColour(1.0 - static_cast<double>(y) / o.height));
  for (int db = 0; db >= o.floorDb; db -= 30) {
    const int y = kTop + static_cast<int>(std::lround(-db / range * (o.height - 1)));
    canvas.text(barX + 12, std::min(y, kTop + o.height - 5 * kScale), std::to_string(db), 0xC0C0C0);
  }
  canvas.text(barX, 0, "db", 0xC0C0C0);

  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(canvas.width);
  image.height = static_cast<png_uint_32>(canvas.height);
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path.c_str(), 0, canvas.rgb.data(), 0, nullptr)) {
    *error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}
