#pragma once
// giflib's own writer behind handles, for the tests alone: the program writes its GIFs itself,
// and the tests make with giflib the files to compare with ours and the damaged ones to read.

#include <gif_lib.h>

#include <bit>
#include <cstdint>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace doomtools::dmgraph::test {

// A GIF written to memory; closed with EGifCloseFile when it goes.
class GifEncoder {
  public:
    GifEncoder() {
        int error = E_GIF_SUCCEEDED;
        gif_ = EGifOpen(this, &GifEncoder::write, &error);
        if (gif_ == nullptr) throw std::runtime_error(GifErrorString(error));
    }
    ~GifEncoder() {
        if (gif_ == nullptr) return;
        int error = E_GIF_SUCCEEDED;
        EGifCloseFile(gif_, &error);
    }
    GifEncoder(const GifEncoder&) = delete;
    GifEncoder& operator=(const GifEncoder&) = delete;

    GifFileType* get() const { return gif_; }
    // Throws giflib's reason unless `result` is GIF_OK.
    void check(int result) const {
        if (result != GIF_OK) throw std::runtime_error(GifErrorString(gif_->Error));
    }
    // Closes the GIF, which writes its trailer, and hands over its bytes.
    std::vector<std::uint8_t> finish() {
        int error = E_GIF_SUCCEEDED;
        if (EGifCloseFile(std::exchange(gif_, nullptr), &error) != GIF_OK) {
            throw std::runtime_error(GifErrorString(error));
        }
        return std::move(bytes_);
    }

  private:
    static int write(GifFileType* gif, const GifByteType* buffer, int length) {
        auto* self = static_cast<GifEncoder*>(gif->UserData);
        if (length <= 0) return 0;
        self->bytes_.insert(self->bytes_.end(), buffer, buffer + length);
        return length;
    }

    std::vector<std::uint8_t> bytes_;
    GifFileType* gif_ = nullptr;
};

// A colour table in giflib's form, which giflib copies wherever it is used.
class GifColourTable {
  public:
    // A power of two of colours, 2 to 256, as GIF tables hold.
    explicit GifColourTable(std::span<const GifColorType> colours) {
        if (!std::has_single_bit(colours.size()) || colours.size() < 2 || colours.size() > 256) {
            throw std::invalid_argument("a GIF colour table holds 2, 4, 8 ... or 256 colours");
        }
        map_ = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
        if (map_ == nullptr) throw std::bad_alloc();
    }
    ~GifColourTable() { GifFreeMapObject(map_); }
    GifColourTable(const GifColourTable&) = delete;
    GifColourTable& operator=(const GifColourTable&) = delete;

    const ColorMapObject* get() const { return map_; }

  private:
    ColorMapObject* map_ = nullptr;
};

}  // namespace doomtools::dmgraph::test
