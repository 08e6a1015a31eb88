// libspng loaded on first use: a library that cannot be loaded, or that lacks one of the
// functions the PNG code calls, is one line saying which library and why, never a crash at the
// first call.

#include <gtest/gtest.h>

#include <string>

#include "pictures/spng_handles.hpp"
#include "wad/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

struct LoadFailure {
    const char* soname;
    const char* reasonNames;  // what the loader's reason must name
};

TEST(SpngLoading, ALibraryThatCannotServeIsRefusedWithTheLoadersReason) {
    const LoadFailure failures[] = {
        {"libspng-missing.so.0", "libspng-missing.so.0"},
        // Every process has the C library, and it holds none of libspng's functions: the
        // first one looked up is the one named.
        {"libc.so.6", "spng_ctx_new"},
    };
    for (const LoadFailure& failure : failures) {
        SCOPED_TRACE(failure.soname);
        try {
            loadSpng(failure.soname);
            ADD_FAILURE() << "loaded";
        } catch (const FormatError& error) {
            const std::string message = error.what();
            const std::string start =
                std::string("cannot load the PNG library ") + failure.soname + ": ";
            ASSERT_EQ(message.substr(0, start.size()), start) << message;
            EXPECT_NE(message.find(failure.reasonNames, start.size()), std::string::npos)
                << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

}  // namespace
}  // namespace doomtools::dmgraph
