// PPM files, P6 and P3. The header's numbers are separated by whitespace and comments; after
// the maxval, P6 allows exactly one whitespace byte, so whatever follows it, even a `#`, is
// raster. A plain (P3) raster is read as leniently as its header: any whitespace and comments
// between the samples.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/picture_files.hpp"
#include "wad/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

constexpr std::uint32_t maxMaxval = 65535;
constexpr std::uint32_t largestDimension = 0x7fffffff;  // what an int holds

bool isWhitespace(std::uint8_t byte) {
    return std::string_view(" \t\n\v\f\r").find(static_cast<char>(byte)) != std::string_view::npos;
}

bool isDigit(std::uint8_t byte) {
    return byte >= '0' && byte <= '9';
}

std::string describeByte(std::uint8_t byte) {
    if (byte >= 0x21 && byte < 0x7f) return "'" + std::string(1, static_cast<char>(byte)) + "'";
    return "byte " + std::to_string(byte);
}

// Walks the file from the start, one token at a time.
class PpmScanner {
  public:
    explicit PpmScanner(std::span<const std::uint8_t> file) : file_(file) {}

    std::size_t remaining() const { return file_.size() - position_; }
    std::uint8_t byteAt(std::size_t offset) const { return file_[position_ + offset]; }
    void advance(std::size_t count) { position_ += count; }

    // Skips whitespace and comments (a `#` to the end of its line); whether it skipped any.
    bool skipSeparators() {
        std::size_t start = position_;
        while (position_ < file_.size()) {
            std::uint8_t byte = file_[position_];
            if (isWhitespace(byte)) {
                ++position_;
            } else if (byte == '#') {
                while (position_ < file_.size() && file_[position_] != '\n' &&
                       file_[position_] != '\r') {
                    ++position_;
                }
            } else {
                break;
            }
        }
        return position_ != start;
    }

    // An unsigned decimal number; `what` names it in the messages. The value stops growing
    // past `tooLarge`, which is all a caller needs to reject it.
    std::uint64_t number(std::string_view what) {
        constexpr std::uint64_t tooLarge = std::uint64_t{1} << 32;
        if (position_ == file_.size()) {
            throw FormatError("the PPM file ends before " + std::string(what));
        }
        std::uint8_t first = file_[position_];
        if (first == '-') {
            throw FormatError("the PPM file gives a negative number for " + std::string(what));
        }
        if (!isDigit(first)) {
            throw FormatError("the PPM file has " + describeByte(first) + " where " +
                              std::string(what) + " should be");
        }
        std::uint64_t value = 0;
        for (; position_ < file_.size() && isDigit(file_[position_]); ++position_) {
            value = std::min(value * 10 + (file_[position_] - '0'), tooLarge);
        }
        return value;
    }

  private:
    std::span<const std::uint8_t> file_;
    std::size_t position_ = 0;
};

struct PpmHeader {
    bool plain = false;  // P3: samples in ASCII decimal
    int width = 0;
    int height = 0;
    std::uint32_t maxval = 0;
};

// A header number from 1 to `limit`.
std::uint32_t headerNumber(PpmScanner& scanner, const std::string& field, std::uint32_t limit) {
    std::uint64_t value = scanner.number("the " + field);
    if (value > limit) {
        throw FormatError("the PPM file's " + field + " is too large (at most " +
                          std::to_string(limit) + ")");
    }
    if (value == 0) throw FormatError("the PPM file's " + field + " is zero");
    return static_cast<std::uint32_t>(value);
}

PpmHeader readHeader(PpmScanner& scanner) {
    PpmHeader header;
    if (scanner.remaining() < 2 || scanner.byteAt(0) != 'P' ||
        (scanner.byteAt(1) != '6' && scanner.byteAt(1) != '3')) {
        throw FormatError("not a PPM file: it does not begin with P6 or P3");
    }
    header.plain = scanner.byteAt(1) == '3';
    scanner.advance(2);
    if (!scanner.skipSeparators()) {
        throw FormatError("not a PPM file: no whitespace after its P6 or P3");
    }
    header.width = static_cast<int>(headerNumber(scanner, "width", largestDimension));
    scanner.skipSeparators();
    header.height = static_cast<int>(headerNumber(scanner, "height", largestDimension));
    scanner.skipSeparators();
    header.maxval = headerNumber(scanner, "maxval", maxMaxval);

    if (!withinPictureLimit(header.width, header.height)) {
        throw FormatError("the PPM image is " + pastPictureLimit(header.width, header.height));
    }
    return header;
}

std::uint8_t scaled(std::uint64_t sample, std::uint32_t maxval) {
    if (sample > maxval) {
        throw FormatError("the PPM file has a sample of " + std::to_string(sample) +
                          ", above its maxval " + std::to_string(maxval));
    }
    return static_cast<std::uint8_t>((sample * 255 + maxval / 2) / maxval);
}

std::size_t sampleCount(const PpmHeader& header) {
    return static_cast<std::size_t>(header.width) * header.height * 3;
}

// The raster of P6: one byte per sample, two (most significant first) from maxval 256.
std::vector<std::uint8_t> binarySamples(PpmScanner& scanner, const PpmHeader& header) {
    if (scanner.remaining() == 0 || !isWhitespace(scanner.byteAt(0))) {
        throw FormatError("the PPM file's maxval is not followed by one whitespace byte");
    }
    scanner.advance(1);
    std::size_t count = sampleCount(header);
    std::size_t bytesPerSample = header.maxval < 256 ? 1 : 2;
    if (scanner.remaining() / bytesPerSample < count) {
        throw FormatError("the PPM raster is short: " + std::to_string(count * bytesPerSample) +
                          " bytes needed, " + std::to_string(scanner.remaining()) + " present");
    }
    std::vector<std::uint8_t> samples(count);
    for (std::uint8_t& sample : samples) {
        std::uint32_t value = scanner.byteAt(0);
        if (bytesPerSample == 2) value = value << 8 | scanner.byteAt(1);
        scanner.advance(bytesPerSample);
        sample = scaled(value, header.maxval);
    }
    return samples;
}

// The raster of P3: decimal samples between whitespace and comments.
std::vector<std::uint8_t> plainSamples(PpmScanner& scanner, const PpmHeader& header) {
    std::size_t count = sampleCount(header);
    std::vector<std::uint8_t> samples;
    // A sample takes at least a digit and a separator, so a short file needs no full raster.
    samples.reserve(std::min(count, scanner.remaining() / 2 + 1));
    while (samples.size() < count) {
        scanner.skipSeparators();
        if (scanner.remaining() == 0) {
            throw FormatError("the PPM raster is short: " + std::to_string(count) +
                              " samples needed, " + std::to_string(samples.size()) + " present");
        }
        samples.push_back(scaled(scanner.number("a sample"), header.maxval));
    }
    return samples;
}

}  // namespace

RgbImage readPpm(std::span<const std::uint8_t> file) {
    PpmScanner scanner(file);
    PpmHeader header = readHeader(scanner);
    std::vector<std::uint8_t> samples =
        header.plain ? plainSamples(scanner, header) : binarySamples(scanner, header);

    RgbImage image;
    image.width = header.width;
    image.height = header.height;
    image.pixels.reserve(samples.size() / 3);
    for (std::size_t i = 0; i < samples.size(); i += 3) {
        image.pixels.push_back({samples[i], samples[i + 1], samples[i + 2]});
    }
    return image;
}

std::vector<std::uint8_t> writePpm(const RgbImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
        throw std::invalid_argument("writePpm: the pixels do not match the image's size");
    }
    if (!withinPictureLimit(image.width, image.height)) {
        throw FormatError("the picture is " + pastPictureLimit(image.width, image.height) +
                          " for a PPM file");
    }
    std::string header =
        "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    std::vector<std::uint8_t> file(header.begin(), header.end());
    file.reserve(header.size() + image.pixels.size() * 3);
    for (Rgb pixel : image.pixels) {
        file.insert(file.end(), {pixel.red, pixel.green, pixel.blue});
    }
    return file;
}

}  // namespace doomtools::dmgraph
