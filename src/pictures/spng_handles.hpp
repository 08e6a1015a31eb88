#pragma once
// libspng behind handles of our own: each context is freed whatever happens, its error codes
// become FormatError messages, and the checks it leaves lax by default are made strict.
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

namespace dmgraph {

// A PNG read from bytes in memory, which must outlive the decoder.
class SpngDecoder {
  public:
    explicit SpngDecoder(std::span<const std::uint8_t> file);
    ~SpngDecoder() { spng_ctx_free(ctx_); }
    SpngDecoder(const SpngDecoder&) = delete;
    SpngDecoder& operator=(const SpngDecoder&) = delete;

    spng_ctx* get() const { return ctx_; }
    // FormatError saying what `result`, a libspng error code, means for the file, unless it
    // is SPNG_OK.
    static void check(int result);
    // Reads the chunks after the image up to IEND, checking each one's CRC.
    void finish() { check(spng_decode_chunks(ctx_)); }

  private:
    spng_ctx* ctx_ = nullptr;
};

// A PNG written to memory.
class SpngEncoder {
  public:
    SpngEncoder();
    ~SpngEncoder() { spng_ctx_free(ctx_); }
    SpngEncoder(const SpngEncoder&) = delete;
    SpngEncoder& operator=(const SpngEncoder&) = delete;

    spng_ctx* get() const { return ctx_; }
    // The file's bytes, once the image has been encoded with SPNG_ENCODE_FINALIZE.
    std::vector<std::uint8_t> bytes();

  private:
    spng_ctx* ctx_ = nullptr;
};

}  // namespace dmgraph
