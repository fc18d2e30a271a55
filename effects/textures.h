// The two effect textures: cellular distance patterns around 30 shared feature
// points, inverted, lowered by 128 and sprinkled with grey stars, built in
// eight scratch images that exist only while the textures are made.
#pragma once

#include <cstdint>

#include "effects/texels.h"

constexpr int kWorkImageCount = 8;

// Generator A: state = state x 214013 + 2531011; answers bits 16 to 30 of the
// new state (0 to 32,767). Every operation that draws from it seeds it first.
void SeedRandom(uint32_t seed);
uint32_t NextRandom();

// Generator B: one state per process, state = state x 22695477 + 1; answers
// bits 16 to 30 of the new state. It is never seeded: it starts at 1 and is
// stepped once before the main window exists, so texture generation begins
// at 22,695,478, and the second Stars call goes on where the first one ended.
uint32_t SharedRandom();
void StepSharedRandomAtStartup();
uint32_t SharedRandomState();
void SetSharedRandomState(uint32_t state);

// Work images 0 to 7; image 6 is Invert's scratch image, image 7 the other
// target of FillImage and Invert. Null outside AllocWorkImages..FreeWorkImages.
extern uint8_t* WorkImages[kWorkImageCount];
void AllocWorkImages();  // all bytes zero
void FreeWorkImages();

// The n feature points of Cells: generator A seeded with seed, then for each
// point its column and its row, each NextRandom() mod 255 (0 to 254).
void CellPoints(int n, uint32_t seed, int* px, int* py);

// Mode 1: bytes 2, 1, 0 of every pixel of image 7 to v2, v1, v0; mode 2: the
// same on the given image; byte 3 stays; any other mode does nothing.
void FillImage(int image, int v2, int v1, int v0, int mode);
// Channel c of every pixel = min(255, truncate((a / 16) x distance to the
// nearest of n points)), the points drawn from generator A seeded with seed.
// The plain form: n square roots per pixel.
void Cells(int image, int n, int a, int c, uint32_t seed);
// count single dots of three brightnesses (columns from generator B) and
// count plus-shaped stars into channel 2, then channel 2 into channels 1, 0.
void Stars(int image, int count, int a, uint32_t seed);
// Channels 0 to 2 of image 6 = 255 minus the image's; then image 6 is copied
// whole over the image (mode 2) or over image 7 (mode 1).
void Invert(int image, int mode);
// Channels 0 to 2: target = clamp(base + offset - 128, 0, 255); byte 3 stays.
void Blend(int base, int offset, int target);
// Texel p = 0x00RRGGBB from bytes 2, 1, 0 of pixel p.
void PackImage(int image, uint32_t* texture);

// The textures of the effect, kTexels each, made once by GenerateTextures and
// kept for the whole run.
extern uint32_t* Texture0;
extern uint32_t* Texture1;
// Allocates the textures (the first time only) and builds them.
void GenerateTextures();
// The build sequence into the caller's textures, from generator B's current
// state: the fast form, which finds every pixel's nearest feature point once
// for all six Cells calls, and the plain form with six plain Cells calls.
// Both give the same bytes and leave generator B in the same state.
void GenerateTexturesInto(uint32_t* texture0, uint32_t* texture1);
void GenerateTexturesReference(uint32_t* texture0, uint32_t* texture1);
