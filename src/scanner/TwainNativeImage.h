// Turning what a source hands over into a bitmap: a packed device-independent bitmap (what our sources
// and the Windows form of the standard send) or a TIFF (what sources written for Linux send).
#pragma once

#include "platform/graphics/Bitmap.h"

#include <cstddef>
#include <cstdint>

namespace twain_image {

// Decodes size bytes at data into out. False, with out unchanged, for anything that is not a complete
// picture within those bytes.
bool Read(const uint8_t* data, std::size_t size, plat::Bitmap& out, int64_t maxPixels = plat::Bitmap::MaxPixels);

// As Read, for a block from malloc (a movable block on Linux) that is handed over: it is freed in every
// case, and a packed bitmap's rows become the picture's where they are rather than being copied.
bool Take(void* block, std::size_t size, plat::Bitmap& out, int64_t maxPixels = plat::Bitmap::MaxPixels);

// A picture without a resolution is taken at 300 dots per inch (11811 pixels per metre); one with a
// resolution in one direction only gets it in both.
void SettleResolution(plat::Bitmap& picture);

} // namespace twain_image
