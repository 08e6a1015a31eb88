#pragma once
// The three kinds of picture lump: the picture format with its column posts, the 64 x 64 raw
// flat and the 320 x 200 raw screen. Every encoder raises std::invalid_argument for a picture
// whose pixels do not match its size or hold a value that is neither an index nor
// transparentPixel: that is a fault of the caller, not of the input.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pictures/images.hpp"

namespace doomtools::dmgraph {

enum class LumpKind { picture, flat, rawScreen };

inline constexpr int flatSide = 64;
inline constexpr int rawScreenWidth = 320;
inline constexpr int rawScreenHeight = 200;

// Whether the bytes are a valid picture lump: header, column pointers and every post checked
// against the lump's size and the picture's height (tall pictures' relative post starts
// applied). A lump whose columns share posts so heavily that walking them all takes more steps
// than the lump has bytes plus four for each pixel is refused too: no encoder makes one, and
// drawing one could take minutes.
// A picture past the size limit (images.hpp) is refused on its header alone.
bool isPictureLump(std::span<const std::uint8_t> lump);
// What keeps the bytes from being a valid picture lump, in words; empty when nothing does.
std::string pictureLumpProblem(std::span<const std::uint8_t> lump);

// FormatError for a lump that is not a valid picture.
IndexedPicture decodePicture(std::span<const std::uint8_t> lump);
// The compact form: columns in order, one post per opaque run (cut at 128), tall pictures'
// post starts relative past row 254. FormatError when the picture is past the size limit or
// its offsets lie outside -32768 to 32767.
std::vector<std::uint8_t> encodePicture(const IndexedPicture& picture);

// A flat is exactly 4096 bytes; FormatError otherwise. Every pixel is opaque.
IndexedPicture decodeFlat(std::span<const std::uint8_t> lump);
// FormatError unless the picture is 64 x 64 without a transparent pixel.
std::vector<std::uint8_t> encodeFlat(const IndexedPicture& picture);

// A raw screen is exactly 64000 bytes.
IndexedPicture decodeRawScreen(std::span<const std::uint8_t> lump);
// FormatError unless the picture is 320 x 200 without a transparent pixel.
std::vector<std::uint8_t> encodeRawScreen(const IndexedPicture& picture);

}  // namespace doomtools::dmgraph
