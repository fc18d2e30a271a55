// The disk's pictures, made at build time: the font strip font2.raw from the
// glyph sheet assets/font.txt, the window mask mask.raw and the logo
// logo.tga. Everything is drawn here or in the sheet; nothing is imported.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/design.h"

// The strip: one byte a pixel, rows of 493 bytes, nine rows of which the last
// stops after cell 43 (4,428 bytes). Cell g starts at column 11g; cells 0..43
// are 10 x 9 with a blank gap column after each, cell 44 is 9 x 8.
constexpr int kStripWidth = 493;
constexpr int kStripRows = 9;
constexpr int kStripBytes = kStripWidth * kStripRows - 9;
constexpr int kStripCells = 45;
constexpr int kStripCellPitch = 11;
constexpr int kWideCell = 44;
constexpr uint8_t kStripInk = 1;

// The character each cell holds, in cell order; cells 31 and 33..35 hold the
// digits 5, 7, 8 and 9 that no routine draws.
extern const char kSheetCharacters[kStripCells + 1];

inline int CellWidth(int cell) { return cell == kWideCell ? 9 : 10; }
inline int CellHeight(int cell) { return cell == kWideCell ? 8 : 9; }

// Turns the glyph sheet into the strip. The sheet holds the 45 cells in order,
// each a header line "cell N c" followed by its rows ('#' ink, '.' background,
// exactly the cell's width and height); empty lines and lines starting with
// "//" are skipped, a trailing '\r' is ignored. On a fault answers false and
// puts "line N: what is wrong" into *error; *strip is left alone.
bool FontStripFromSheet(const std::string& sheetText, std::vector<uint8_t>* strip, std::string* error);
// The same for a sheet in a file; a file that cannot be read is an error too.
bool FontStripFromSheetFile(const std::string& path, std::vector<uint8_t>* strip, std::string* error);

// The window's outline, one bit a pixel: 205 rows of 37 bytes, the leftmost
// pixel in the top bit of its byte. The window is a plain rectangle, so every
// bit is set.
constexpr int kWindowMaskWidth = kDesignWidth;
constexpr int kWindowMaskHeight = kDesignHeight;
constexpr int kWindowMaskStride = kWindowMaskWidth / 8;
constexpr int kWindowMaskBytes = kWindowMaskStride * kWindowMaskHeight;  // 7,585
std::vector<uint8_t> MakeWindowMask();

// The logo "vartok #1": the font's glyphs magnified with a gradient and a drop
// shadow on the panels' slate, as an uncompressed 24-bit TGA with the rows
// from the top, an image ID and a TGA 2.0 footer. Answers an empty vector for
// a strip of the wrong size.
constexpr int kLogoScale = 4;
constexpr int kLogoWidth = 248;
constexpr int kLogoHeight = 52;
constexpr size_t kLogoLimit = 47000;  // the player's logo buffer
std::vector<uint8_t> MakeLogoTga(const std::vector<uint8_t>& fontStrip);

// A binary PPM (P6) of width x height pixel values 0x00RRGGBB, each pixel
// blown up to scale x scale, for a person to look at.
std::vector<uint8_t> MakePpm(const uint32_t* pixels, int width, int height, int scale);
