#pragma once
// The window's picture files. "Ouvrir" holds a bitmap whatever kind of picture the file is: a JPEG, GIF or
// icon is decoded into one (a JPEG keeps its resolution), and a vector picture, which the window cannot lay
// out, is refused with a clear error. "Enregistrer" writes BMP, or JPEG when the name or the chosen filter
// asks for it.

#include <string>

namespace plat {
class Bitmap;
}

// Reads the picture file as a bitmap. Errors, with nothing changed for the caller: the holder's errors
// (unknown extension, a file that cannot be opened, a damaged picture) and, for .wmf and .emf, a message
// saying that vector pictures cannot be opened.
plat::Bitmap ReadPictureFile(const std::string& path);

// Whether a picture saved under path is written as JPEG: names ending in .jpg or .jpeg (any letter case),
// and, with the save dialog's JPEG filter chosen, every name but one ending in .bmp.
bool SavesAsJpeg(const std::string& path, bool jpegFilter);

// Writes the bitmap under path: JPEG at quality 90 when SavesAsJpeg, else BMP as it was read (core header,
// run-length-encoded original kept). An empty bitmap writes an empty file. Raises the file's creation error.
void WritePictureFile(const plat::Bitmap& bitmap, const std::string& path, bool jpegFilter);
