// The main view's rotozoom: one of the two textures turned by the frame
// counter and zoomed by the music's level, drawn into the 280 x 151 effect
// surface. Integer arithmetic only, in 10-bit fixed point (1024 is 1.0).
#pragma once

#include <cstdint>

constexpr int kEffectWidth = 280;
constexpr int kEffectHeight = 151;  // row 150 is never drawn: it keeps its fill
constexpr int kEffectRows = 150;

// The frame reads its textures in a layout of its own: texel (x, y) at
// 272 y + x instead of 256 y + x. With rows 1 KB apart, a walk down a texture
// column (the view turned by a quarter) lands every texel in the same few
// cache sets and a frame takes several times longer; 16 texels of padding per
// row spread the rows over the sets. The padding is never read.
constexpr int kRotozoomPitch = 272;
constexpr int kRotozoomTexels = 256 * kRotozoomPitch;
void PrepareRotozoomTexture(const uint32_t* texture, uint32_t* rotozoomTexture);

// Texture0 and Texture1 in that layout, kRotozoomTexels each: made by
// PrepareRotozoomTextures (allocated the first time) after GenerateTextures
// and kept for the whole run.
extern uint32_t* RotozoomTexture0;
extern uint32_t* RotozoomTexture1;
void PrepareRotozoomTextures();

// 255 - (counter & 0x7F): 254 on the first tick after start-up, 128 on tick
// 127, then 255 down to 128 over and over.
int AngleIndexForCounter(int32_t counter);
// Mean of the two 16-bit halves of a level reading, as an index into
// ZoomTable. A mean of 128 or more (a failed reading is 0xFFFFFFFF) uses the
// last entry, 127.
int ZoomIndexForLevel(uint32_t level);

// One frame into rows 0 to 149 of a surface 280 pixels wide (row starts from
// RowOffsets), from a texture in the rotozoom layout. C and S come from
// CosTable and SinTable (|C|, |S| <= 1024), Z from ZoomTable (16 to 2048).
void DrawRotozoom(uint32_t* surfaceBits, const uint32_t* rotozoomTexture, int32_t C, int32_t S, int32_t Z);
// The same frame by the plain per-pixel steps from a texture in the plain
// layout (texel (x, y) at 256 y + x): the bytes DrawRotozoom must give.
void DrawRotozoomReference(uint32_t* surfaceBits, const uint32_t* texture, int32_t C, int32_t S,
                           int32_t Z);

// The ways DrawRotozoom can draw; it takes the widest one the processor has.
enum RotozoomPath { kRotozoomPortable, kRotozoomAvx2, kRotozoomAvx512, kRotozoomPathCount };
bool RotozoomPathAvailable(RotozoomPath path);
// Draws with the given way, which must be available.
void DrawRotozoomWith(RotozoomPath path, uint32_t* surfaceBits, const uint32_t* rotozoomTexture, int32_t C,
                      int32_t S, int32_t Z);

// One tick of the effect timer but the final copy to the paint box: the level
// gives the zoom, the counter advances by 1 and gives the angle, and a frame
// is drawn only while pauseFlag is clear, from texture 1 if textureToggle is
// 1 and from texture 0 otherwise (RotozoomTexture0 and RotozoomTexture1).
void RotozoomTick(uint32_t level, int32_t* counter, uint8_t pauseFlag, uint8_t textureToggle,
                  uint32_t* surfaceBits);
