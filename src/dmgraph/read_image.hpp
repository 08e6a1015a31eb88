#pragma once
// The picture a PPM, GIF or PNG file holds, as inserting and showing read it.

#include <string>

#include "dmgraph/command_line.hpp"
#include "pictures/picture_files.hpp"

namespace doomtools::dmgraph {

// Flags every pixel of exactly the key colour transparent, besides those the file already
// flagged (a GIF's transparent index). Afterwards `transparent` holds one flag per pixel.
void markKeyColourTransparent(RgbImage& image);

// The file at `path` (DOS or host style) read in `format`, its key-coloured pixels flagged
// transparent beside those the file itself marks, with the offsets only a PNG's grAb chunk
// gives. FormatError when it is no picture of that format; PathError or std::system_error when
// it cannot be found or read.
PictureFile readImage(const std::string& path, PictureFormat format);

}  // namespace doomtools::dmgraph
