#include "pictures/spng_handles.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "wad/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

// Text chunks and profiles are kept in memory as they are read; a picture needs none of them,
// so a file whose chunks ask for more than this is refused rather than allowed to fill memory.
constexpr std::size_t largestChunk = std::size_t{64} << 20;
constexpr std::size_t chunkCache = std::size_t{64} << 20;

struct SpngProblem {
    int code;
    const char* message;
};

// What libspng's error codes mean for a user; the rest are told by libspng's own words.
constexpr SpngProblem spngProblems[] = {
    {SPNG_IO_EOF, "the PNG file is truncated"},
    {SPNG_EOF, "the PNG file is truncated"},
    // libspng runs out of memory only where a chunk would pass the limits above (the
    // image's own memory is ours): a file, not the machine, is at fault.
    {SPNG_EMEM, "the PNG file holds chunks too large for a picture file"},
    {SPNG_ESIGNATURE, "not a PNG file: it does not begin with the PNG signature"},
    {SPNG_ECHUNK_CRC, "the PNG file is damaged: a chunk's CRC does not match its data"},
    {SPNG_ECHUNK_SIZE, "the PNG file is damaged: a chunk claims an impossible length"},
    {SPNG_ECHUNK_TYPE, "the PNG file is damaged: a chunk has an invalid type"},
    {SPNG_ECHUNK_POS, "the PNG file is damaged: a chunk stands where it may not"},
    {SPNG_ECHUNK_UNKNOWN_CRITICAL, "the PNG file holds a critical chunk of no known kind"},
    {SPNG_ECHUNK_LIMITS, "the PNG file holds chunks too large for a picture file"},
    {SPNG_ENOIHDR, "the PNG file does not begin with its IHDR chunk"},
    {SPNG_EIDAT_TOO_SHORT, "the PNG image's data end too soon"},
    {SPNG_EIDAT_STREAM, "the PNG image's compressed data are damaged"},
    {SPNG_EZLIB, "the PNG image's compressed data are damaged"},
    {SPNG_EFILTER, "the PNG image's data use a filter of no known kind"},
    {SPNG_ENOPLTE, "the PNG file has no palette for its paletted image"},
};

std::string spngProblem(int code) {
    const auto* found =
        std::find_if(std::begin(spngProblems), std::end(spngProblems),
                     [code](const SpngProblem& problem) { return problem.code == code; });
    if (found != std::end(spngProblems)) return found->message;
    return std::string("the PNG file is damaged: ") + spng().strerror(code);
}

struct LibraryClose {
    void operator()(void* library) const { dlclose(library); }
};

}  // namespace

SpngCalls loadSpng(const char* soname) {
    auto failure = [soname](const char* reason) {
        return FormatError(std::string("cannot load the PNG library ") + soname + ": " +
                           (reason != nullptr ? reason : "the loader gives no reason"));
    };
    // Bound in full now, so that a library lacking a function fails here, before any file is
    // touched, rather than at the call; kept to itself, so that its zlib is no one else's.
    std::unique_ptr<void, LibraryClose> library(dlopen(soname, RTLD_NOW | RTLD_LOCAL));
    if (library == nullptr) throw failure(dlerror());
    SpngCalls calls{};
    auto bind = [&](auto& function, const char* name) {
        dlerror();
        void* symbol = dlsym(library.get(), name);
        if (symbol == nullptr) throw failure(dlerror());
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(symbol);
    };
    bind(calls.ctx_new, "spng_ctx_new");
    bind(calls.ctx_free, "spng_ctx_free");
    bind(calls.strerror, "spng_strerror");
    bind(calls.set_option, "spng_set_option");
    bind(calls.set_crc_action, "spng_set_crc_action");
    bind(calls.set_chunk_limits, "spng_set_chunk_limits");
    bind(calls.set_png_buffer, "spng_set_png_buffer");
    bind(calls.get_ihdr, "spng_get_ihdr");
    bind(calls.get_plte, "spng_get_plte");
    bind(calls.get_trns, "spng_get_trns");
    bind(calls.decode_chunks, "spng_decode_chunks");
    bind(calls.decoded_image_size, "spng_decoded_image_size");
    bind(calls.decode_image, "spng_decode_image");
    bind(calls.set_ihdr, "spng_set_ihdr");
    bind(calls.set_plte, "spng_set_plte");
    bind(calls.set_trns, "spng_set_trns");
    bind(calls.set_unknown_chunks, "spng_set_unknown_chunks");
    bind(calls.encode_image, "spng_encode_image");
    bind(calls.get_png_buffer, "spng_get_png_buffer");
    // The functions are called until the process ends.
    static_cast<void>(library.release());
    return calls;
}

const SpngCalls& spng() {
    static const SpngCalls calls = loadSpng(spngLibrary);
    return calls;
}

SpngDecoder::SpngDecoder(std::span<const std::uint8_t> file)
    : spng_(spng()), ctx_(spng_.ctx_new(0)) {
    if (ctx_ == nullptr) throw std::bad_alloc();
    check(spng_.set_crc_action(ctx_, SPNG_CRC_ERROR, SPNG_CRC_ERROR));
    check(spng_.set_chunk_limits(ctx_, largestChunk, chunkCache));
    check(spng_.set_png_buffer(ctx_, file.data(), file.size()));
}

void SpngDecoder::check(int result) {
    if (result == SPNG_OK) return;
    throw FormatError(spngProblem(result));
}

SpngEncoder::SpngEncoder() : spng_(spng()), ctx_(spng_.ctx_new(SPNG_CTX_ENCODER)) {
    if (ctx_ == nullptr) throw std::bad_alloc();
    if (spng_.set_option(ctx_, SPNG_ENCODE_TO_BUFFER, 1) != SPNG_OK) throw std::bad_alloc();
}

std::vector<std::uint8_t> SpngEncoder::bytes() {
    std::size_t length = 0;
    int error = SPNG_OK;
    std::unique_ptr<std::uint8_t, decltype(&std::free)> buffer(
        static_cast<std::uint8_t*>(spng_.get_png_buffer(ctx_, &length, &error)), &std::free);
    if (error != SPNG_OK || buffer == nullptr) {
        if (error == SPNG_EMEM) throw std::bad_alloc();
        throw FormatError(std::string("the PNG file could not be written: ") +
                          spng_.strerror(error));
    }
    return {buffer.get(), buffer.get() + length};
}

}  // namespace doomtools::dmgraph
