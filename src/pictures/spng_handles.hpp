#pragma once
// libspng behind handles of our own: the library is loaded when the first PNG is read or
// written, each context is freed whatever happens, its error codes become FormatError
// messages, and the checks it leaves lax by default are made strict.
//
// Most runs of dmgraph never touch a PNG, and a run is mostly its start-up: linked, libspng
// and the zlib and libm it needs would be found, mapped and bound at every start. So nothing
// links it; its functions are looked up in libspng.so.0 on first use, typed from spng.h's own
// declarations, and everything that reads or writes a PNG calls them through spng().
//
// Left to itself, libspng drops an ancillary chunk whose CRC is wrong without a word, so that
// a damaged tRNS or grAb would turn holes opaque or lose a picture's offsets; here every CRC
// error fails the read. It checks the CRC of the last image data chunk only when it reads on
// past it, so a decoder here is finished only when it has reached IEND.

#include <spng.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace doomtools::dmgraph {

// The libspng functions this layer calls, each named as in spng.h without its prefix.
struct SpngCalls {
    decltype(&spng_ctx_new) ctx_new;
    decltype(&spng_ctx_free) ctx_free;
    decltype(&spng_strerror) strerror;
    decltype(&spng_set_option) set_option;
    decltype(&spng_set_crc_action) set_crc_action;
    decltype(&spng_set_chunk_limits) set_chunk_limits;
    decltype(&spng_set_png_buffer) set_png_buffer;
    decltype(&spng_get_ihdr) get_ihdr;
    decltype(&spng_get_plte) get_plte;
    decltype(&spng_get_trns) get_trns;
    decltype(&spng_decode_chunks) decode_chunks;
    decltype(&spng_decoded_image_size) decoded_image_size;
    decltype(&spng_decode_image) decode_image;
    decltype(&spng_set_ihdr) set_ihdr;
    decltype(&spng_set_plte) set_plte;
    decltype(&spng_set_trns) set_trns;
    decltype(&spng_set_unknown_chunks) set_unknown_chunks;
    decltype(&spng_encode_image) encode_image;
    decltype(&spng_get_png_buffer) get_png_buffer;
};

// The library dmgraph runs with: the soname Debian's libspng0 installs.
inline constexpr const char* spngLibrary = "libspng.so.0";

// libspng's functions from the library `soname`, which stays loaded. FormatError, "cannot
// load the PNG library SONAME: " and the loader's reason, when it cannot be loaded or lacks
// one of them: whoever reads or writes the file then tells it as that file's problem.
SpngCalls loadSpng(const char* soname);

// The functions from spngLibrary, loaded on the first call; a call after a failed load tries
// again.
const SpngCalls& spng();

// A PNG read from bytes in memory, which must outlive the decoder.
class SpngDecoder {
  public:
    explicit SpngDecoder(std::span<const std::uint8_t> file);
    ~SpngDecoder() { spng_.ctx_free(ctx_); }
    SpngDecoder(const SpngDecoder&) = delete;
    SpngDecoder& operator=(const SpngDecoder&) = delete;

    spng_ctx* get() const { return ctx_; }
    // FormatError saying what `result`, a libspng error code, means for the file, unless it
    // is SPNG_OK.
    static void check(int result);
    // Reads the chunks after the image up to IEND, checking each one's CRC.
    void finish() { check(spng_.decode_chunks(ctx_)); }

  private:
    const SpngCalls& spng_;
    spng_ctx* ctx_ = nullptr;
};

// A PNG written to memory.
class SpngEncoder {
  public:
    SpngEncoder();
    ~SpngEncoder() { spng_.ctx_free(ctx_); }
    SpngEncoder(const SpngEncoder&) = delete;
    SpngEncoder& operator=(const SpngEncoder&) = delete;

    spng_ctx* get() const { return ctx_; }
    // The file's bytes, once the image has been encoded with SPNG_ENCODE_FINALIZE.
    std::vector<std::uint8_t> bytes();

  private:
    const SpngCalls& spng_;
    spng_ctx* ctx_ = nullptr;
};

}  // namespace doomtools::dmgraph
