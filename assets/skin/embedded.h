// The skin's pictures, built into the program as BMP file images. They are
// drawn at build time by tools/skin/mkskin and turned into byte arrays; the
// generated source that defines them is the library vartok_skin.
#pragma once

#include <cstddef>
#include <cstdint>

struct EmbeddedPicture {
  const char* name;     // without ".bmp": "topbar", "prev_hot", ...
  const uint8_t* data;  // the whole BMP file
  size_t size;
};

// The picture of that name, or nullptr if there is none.
const EmbeddedPicture* FindEmbeddedPicture(const char* name);

// Every embedded picture, in the order the build wrote them; *count gets
// their number.
const EmbeddedPicture* EmbeddedPictures(size_t* count);
