/*
 * Lets giflib parse a GIF held in memory and turns its failures into FormatError texts. The
 * constructor hands giflib the object itself as user data, and giflib calls back into read for its
 * bytes, which moves position_ forward. A short read sets ranOut_, which outranks giflib's own
 * error code when the message is chosen.
 */
#include "pictures/giflib_handles.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "wad/format_error.hpp"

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

// Only a view is kept, so the caller's bytes must outlive the decoder.
GifDecoder::GifDecoder(std::span<const std::uint8_t> file) : file_(file) {
    int error = D_GIF_SUCCEEDED;
    gif_ = DGifOpen(this, &GifDecoder::read, &error);
    // Without a handle the code comes from the local variable. Throwing here also means the
    // destructor never runs on a null gif_.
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
    // A negative length would become a huge size when cast, so it counts as zero.
    std::size_t wanted = length > 0 ? static_cast<std::size_t>(length) : 0;
    // position_ never passes the file's size, so the subtraction cannot wrap. With 10 bytes left
    // and 16 wanted, 10 are copied and ranOut_ is set.
    std::size_t count = std::min(wanted, self->file_.size() - self->position_);
    if (count < wanted) self->ranOut_ = true;
    if (count > 0) std::memcpy(buffer, self->file_.data() + self->position_, count);
    self->position_ += count;
    return static_cast<int>(count);
}

}  // namespace doomtools::dmgraph
