#include "pictures/giflib_handles.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "pictures/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

struct GifProblem {
    int code;
    const char* message;
};

// What giflib's error codes mean for a user: reading works on a file's bytes already in
// memory, so no code speaks of opening or reading a file.
constexpr GifProblem gifProblems[] = {
    {D_GIF_ERR_READ_FAILED, "the GIF file is damaged"},
    {D_GIF_ERR_NOT_GIF_FILE, "not a GIF file: it does not begin with GIF"},
    {D_GIF_ERR_NO_SCRN_DSCR, "the GIF file has no screen descriptor"},
    {D_GIF_ERR_NO_IMAG_DSCR, "the GIF file has no image descriptor"},
    {D_GIF_ERR_NO_COLOR_MAP, "the GIF file has no colour table"},
    {D_GIF_ERR_WRONG_RECORD, "the GIF file holds a block of no known kind"},
    {D_GIF_ERR_DATA_TOO_BIG, "the GIF image holds more pixels than its size"},
    {D_GIF_ERR_NOT_ENOUGH_MEM, "not enough memory to read the GIF file"},
    {D_GIF_ERR_IMAGE_DEFECT, "the GIF image's compressed data are damaged"},
    {D_GIF_ERR_EOF_TOO_SOON, "the GIF image's data end too soon"},
    {E_GIF_ERR_WRITE_FAILED, "the GIF file could not be written"},
    {E_GIF_ERR_NO_COLOR_MAP, "the GIF image has no colour table"},
    {E_GIF_ERR_DATA_TOO_BIG, "the picture holds more pixels than its GIF image"},
    {E_GIF_ERR_NOT_ENOUGH_MEM, "not enough memory to write the GIF file"},
};

std::string gifProblem(int code) {
    const auto* found =
        std::find_if(std::begin(gifProblems), std::end(gifProblems),
                     [code](const GifProblem& problem) { return problem.code == code; });
    if (found != std::end(gifProblems)) return found->message;
    return "the GIF library failed (its error " + std::to_string(code) + ")";
}

constexpr const char* truncated = "the GIF file is truncated";

}  // namespace

GifDecoder::GifDecoder(std::span<const std::uint8_t> file) : file_(file) {
    int error = D_GIF_SUCCEEDED;
    gif_ = DGifOpen(this, &GifDecoder::read, &error);
    if (gif_ == nullptr) throw FormatError(ranOut_ ? truncated : gifProblem(error));
}

GifDecoder::~GifDecoder() {
    int error = D_GIF_SUCCEEDED;
    DGifCloseFile(gif_, &error);
}

void GifDecoder::check(int result) const {
    if (result == GIF_OK) return;
    throw FormatError(ranOut_ ? truncated : gifProblem(gif_->Error));
}

int GifDecoder::read(GifFileType* gif, GifByteType* buffer, int length) {
    auto* self = static_cast<GifDecoder*>(gif->UserData);
    std::size_t wanted = length > 0 ? static_cast<std::size_t>(length) : 0;
    std::size_t count = std::min(wanted, self->file_.size() - self->position_);
    if (count < wanted) self->ranOut_ = true;
    if (count > 0) std::memcpy(buffer, self->file_.data() + self->position_, count);
    self->position_ += count;
    return static_cast<int>(count);
}

GifEncoder::GifEncoder() {
    int error = E_GIF_SUCCEEDED;
    gif_ = EGifOpen(this, &GifEncoder::write, &error);
    if (gif_ == nullptr) throw FormatError(gifProblem(error));
}

GifEncoder::~GifEncoder() {
    if (gif_ == nullptr) return;
    int error = E_GIF_SUCCEEDED;
    EGifCloseFile(gif_, &error);
}

void GifEncoder::check(int result) const {
    if (result != GIF_OK) throw FormatError(gifProblem(gif_->Error));
}

std::vector<std::uint8_t> GifEncoder::finish() {
    int error = E_GIF_SUCCEEDED;
    if (EGifCloseFile(std::exchange(gif_, nullptr), &error) != GIF_OK) {
        throw FormatError(gifProblem(error));
    }
    // giflib does not look at what writing the trailer returned.
    if (writeFailed_) throw FormatError(gifProblem(E_GIF_ERR_WRITE_FAILED));
    return std::move(bytes_);
}

int GifEncoder::write(GifFileType* gif, const GifByteType* buffer, int length) {
    auto* self = static_cast<GifEncoder*>(gif->UserData);
    if (length <= 0) return 0;
    // An exception must not unwind through giflib's C frames: a short write is its failure.
    try {
        self->bytes_.insert(self->bytes_.end(), buffer, buffer + length);
    } catch (const std::bad_alloc&) {
        self->writeFailed_ = true;
        return 0;
    }
    return length;
}

GifColourTable::GifColourTable(std::span<const GifColorType> colours) {
    if (!std::has_single_bit(colours.size()) || colours.size() < 2 || colours.size() > 256) {
        throw std::invalid_argument("a GIF colour table holds 2, 4, 8 ... or 256 colours");
    }
    map_ = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
    if (map_ == nullptr) throw std::bad_alloc();
}

}  // namespace doomtools::dmgraph
