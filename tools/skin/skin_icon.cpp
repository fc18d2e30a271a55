#include "tools/skin/skin_icon.h"

#include "tools/skin/skin_paint.h"

namespace {

// The classic sixteen colours; magenta is kept for the transparent key.
constexpr TPixel kIconPalette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                     0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                     0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
constexpr TPixel kIconKey = 0xFF00FF;
constexpr TPixel kIconBand = 0x000000;
constexpr TPixel kIconInk = 0xFFFFFF;
constexpr TPixel kIconInkSoft = 0xC0C0C0;  // the letters' anti-aliased edges
constexpr TPixel kIconInkDim = 0x808080;

// One size's drawing: the bands (rows of black with a clear row between
// them, each running from its first to its last column, wider further down)
// and the two letters as polygons in pixel coordinates.
struct IconDesign {
  int size;
  int top, rows, gap, bands;
  int first[5], last[5];  // per band
  std::vector<float> v, one;
};

// 32: bands of four rows from row 4 to row 27, their ends cut on a slant.
// 48: bands of six rows from row 6 to row 39, the letters the 32's a half
// again as wide and fitted to the bands' height.
const IconDesign kDesigns[] = {
    {32, 4, 4, 1, 5, {3, 3, 2, 2, 1}, {28, 28, 29, 29, 30},
     {2, 5, 8, 5, 11.5f, 19, 15, 5, 21, 5, 14.3f, 27, 8.7f, 27},
     {20.5f, 10.5f, 24, 5, 29.5f, 5, 29.5f, 27, 24.2f, 27, 24.2f, 13, 21.5f, 15}},
    {48, 6, 6, 1, 5, {4, 4, 3, 3, 1}, {43, 43, 44, 44, 46},
     {3, 7, 12, 7, 17.25f, 27.5f, 22.5f, 7, 31.5f, 7, 21.5f, 39, 13, 39},
     {30.75f, 15, 36, 7, 44.25f, 7, 44.25f, 39, 36.25f, 39, 36.25f, 18.5f, 32.25f, 21.5f}},
};

// 16: too small for shapes to round well, so placed pixel by pixel: four
// bands of two rows, letters three pixels thick with a grey where a stroke
// steps on a band. '.' clear, '#' band, 'W' ink, 's' soft, 'd' dim.
constexpr const char* kIcon16[16] = {
    "................", "................", "..############..", ".WWW###WWW##WWW.",
    ".WWW...WWW.WWWW.", "..WWW#WWW#WWWWW.", "..WWW#WWW##dWWW.", "...WW.WW....WWW.",
    ".##WWWWW####WWW.", ".##sWWWs####WWW.", "....WWW.....WWW.", ".###WWW#####WWW.",
    ".##############.", "................", "................", "................",
};

TPixel Icon16Colour(char c) {
  switch (c) {
    case '#': return kIconBand;
    case 'W': return kIconInk;
    case 's': return kIconInkSoft;
    case 'd': return kIconInkDim;
  }
  return kIconKey;
}

bool OnBand(const IconDesign& d, int x, int y) {
  const int period = d.rows + d.gap;
  if (y < d.top || y >= d.top + d.bands * period - d.gap || (y - d.top) % period >= d.rows) return false;
  const int band = (y - d.top) / period;
  return x >= d.first[band] && x <= d.last[band];
}

}  // namespace

// Transparent (magenta) everywhere but the letters and the bands; the
// bottom-left pixel is always clear, so it carries the key. On the bands the
// letters' edges are softened with greys; between them the letters stand
// alone and keep hard edges.
TBitmap MakeIconAt(int size) {
  if (size == 16) {
    TBitmap icon(16, 16, pf8bit);
    for (int i = 0; i < 256; ++i) icon.Palette()[i] = i < 16 ? kIconPalette[i] : 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) icon.SetPixel(x, y, Icon16Colour(kIcon16[y][x]));
    return icon;
  }
  const IconDesign* design = nullptr;
  for (const IconDesign& d : kDesigns)
    if (d.size == size) design = &d;
  if (!design) return TBitmap();
  const Shape letters = Union(Polygon(design->v), Polygon(design->one));
  TBitmap icon(size, size, pf8bit);
  for (int i = 0; i < 256; ++i) icon.Palette()[i] = i < 16 ? kIconPalette[i] : 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float ink = Coverage(letters(x + 0.5f, y + 0.5f));
      TPixel colour = ink > 0.5f ? kIconInk : kIconKey;
      if (OnBand(*design, x, y))
        colour = ink > 0.75f ? kIconInk : ink > 0.45f ? kIconInkSoft : ink > 0.2f ? kIconInkDim : kIconBand;
      icon.SetPixel(x, y, colour);
    }
  return icon;
}

TBitmap MakeIcon() { return MakeIconAt(32); }

IconImage IconRgba(const TBitmap& icon) {
  IconImage image;
  if (icon.Empty() || icon.Width() != icon.Height()) return image;
  image.size = icon.Width();
  image.rgba.assign(static_cast<size_t>(image.size) * image.size * 4, 0);
  const TPixel key = icon.GetPixel(0, image.size - 1);
  for (int y = 0; y < image.size; ++y)
    for (int x = 0; x < image.size; ++x) {
      const TPixel colour = icon.GetPixel(x, y);
      if (colour == key) continue;
      uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.size + x) * 4];
      p[0] = static_cast<uint8_t>(colour >> 16);
      p[1] = static_cast<uint8_t>(colour >> 8);
      p[2] = static_cast<uint8_t>(colour);
      p[3] = 255;
    }
  return image;
}

IconImage Enlarge(const IconImage& icon, int factor) {
  IconImage big;
  if (factor < 1) return big;
  big.size = icon.size * factor;
  big.rgba.resize(static_cast<size_t>(big.size) * big.size * 4);
  for (int y = 0; y < big.size; ++y)
    for (int x = 0; x < big.size; ++x) {
      const uint8_t* from = &icon.rgba[(static_cast<size_t>(y / factor) * icon.size + x / factor) * 4];
      uint8_t* to = &big.rgba[(static_cast<size_t>(y) * big.size + x) * 4];
      for (int i = 0; i < 4; ++i) to[i] = from[i];
    }
  return big;
}
