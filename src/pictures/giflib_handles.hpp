#pragma once
// giflib's reader behind a handle of our own: the GIF is freed whatever happens, read from
// memory, and giflib's error codes become FormatError messages.

#include <gif_lib.h>

#include <cstddef>
#include <cstdint>
#include <span>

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

}  // namespace doomtools::dmgraph
