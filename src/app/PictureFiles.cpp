/*
 * Reads and writes picture files, choosing by lowercased extension. Reading refuses wmf and emf
 * with an exception, then loads through Picture and returns a Bitmap. Writing compresses to JPEG
 * at quality 90 when SavesAsJpeg says so, and otherwise lets the bitmap save itself.
 */
#include "PictureFiles.h"

#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/JpegImage.h"
#include "platform/graphics/Picture.h"

#include <algorithm>
#include <cctype>

namespace {

std::string LowerExtension(const std::string& path)
{
    std::string extension = plat::PictureExtension(path);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

} // namespace

plat::Bitmap ReadPictureFile(const std::string& path)
{
    const std::string extension = LowerExtension(path);
    if (extension == "wmf" || extension == "emf")
        throw plat::EInvalidGraphic("Les images vectorielles (." + plat::PictureExtension(path) +
                                    ") ne peuvent pas être ouvertes : enregistrez-les d'abord en BMP ou en JPEG "
                                    "avec un autre programme");
    plat::Picture picture;
    picture.LoadFromFile(path);
    // A loaded Bitmap is moved out instead of copied; any other graphic is converted through
    // Assign.
    if (auto* bitmap = dynamic_cast<plat::Bitmap*>(picture.GetGraphic()))
        return std::move(*bitmap);
    plat::Bitmap bitmap;
    bitmap.Assign(picture.GetGraphic());
    return bitmap;
}

bool SavesAsJpeg(const std::string& path, bool jpegFilter)
{
    const std::string extension = LowerExtension(path);
    if (extension == "jpg" || extension == "jpeg")
        return true;
    // An explicit .jpg or .jpeg always gives JPEG. Otherwise the filter decides, except for .bmp:
    // with the JPEG filter, "scan.png" gives true and "scan.BMP" gives false.
    return jpegFilter && extension != "bmp";
}

void WritePictureFile(const plat::Bitmap& bitmap, const std::string& path, bool jpegFilter)
{
    // An empty bitmap goes through SaveToFile even when the path asks for JPEG.
    if (!SavesAsJpeg(path, jpegFilter) || bitmap.Empty()) {
        bitmap.SaveToFile(path);
        return;
    }
    plat::JpegImage jpeg;
    jpeg.SetCompressionQuality(90);
    jpeg.Assign(&bitmap);
    jpeg.Data(); // compressed before the file is made, so that a failure leaves no empty file behind
    jpeg.SaveToFile(path);
}
