#pragma once
// giflib behind handles of our own: each giflib object is freed whatever happens, GIFs are
// read from and written to memory, and giflib's error codes become FormatError messages.

#include <gif_lib.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace doomtools::dmgraph {

// A GIF read from bytes in memory; closed with DGifCloseFile when it goes.
class GifDecoder {
  public:
    // Reads the header and the screen descriptor with its global colour table: FormatError
    // when they are damaged or missing.
    explicit GifDecoder(std::span<const std::uint8_t> file);
    ~GifDecoder();
    GifDecoder(const GifDecoder&) = delete;
    GifDecoder& operator=(const GifDecoder&) = delete;

    GifFileType* get() const { return gif_; }
    // FormatError saying why giflib's last call failed, unless `result` is GIF_OK.
    void check(int result) const;

  private:
    static int read(GifFileType* gif, GifByteType* buffer, int length);

    std::span<const std::uint8_t> file_;
    std::size_t position_ = 0;
    bool ranOut_ = false;  // giflib asked for more than was left: the file is truncated
    GifFileType* gif_ = nullptr;
};

// A GIF written to memory; closed with EGifCloseFile when it goes.
class GifEncoder {
  public:
    GifEncoder();
    ~GifEncoder();
    GifEncoder(const GifEncoder&) = delete;
    GifEncoder& operator=(const GifEncoder&) = delete;

    GifFileType* get() const { return gif_; }
    // FormatError saying why giflib's last call failed, unless `result` is GIF_OK.
    void check(int result) const;
    // Closes the GIF, which writes its trailer, and hands over its bytes.
    std::vector<std::uint8_t> finish();

  private:
    static int write(GifFileType* gif, const GifByteType* buffer, int length);

    std::vector<std::uint8_t> bytes_;
    bool writeFailed_ = false;
    GifFileType* gif_ = nullptr;
};

// A colour table in giflib's form, which giflib copies wherever it is used.
class GifColourTable {
  public:
    // A power of two of colours, 2 to 256, as GIF tables hold.
    explicit GifColourTable(std::span<const GifColorType> colours);
    ~GifColourTable() { GifFreeMapObject(map_); }
    GifColourTable(const GifColourTable&) = delete;
    GifColourTable& operator=(const GifColourTable&) = delete;

    const ColorMapObject* get() const { return map_; }

  private:
    ColorMapObject* map_ = nullptr;
};

}  // namespace doomtools::dmgraph
