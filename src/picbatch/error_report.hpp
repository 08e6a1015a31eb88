#pragma once
// The one-line report of an error that no handler took.

#include <optional>
#include <source_location>
#include <span>
#include <string_view>

#include "base/run_error.hpp"
#include "base/text.hpp"

namespace doomtools::picbatch {

inline constexpr std::string_view moduleName = "PICBATCH";

// The message of a numbered error or fatal condition; "Unprintable error" for a number up to
// 255 without one.
std::string_view errorMessage(ErrorNumber number);

// Four and four uppercase hex digits that name the failing call site: the source file, then
// the line.
Text locationCode(const std::source_location& where);

// The report of a message-only condition, as errorReport() makes it, written into `buffer`
// without allocating, for a start-up that may have no memory left; as much as fits.
std::string_view messageOnlyReport(ErrorNumber number, std::span<char> buffer);

// The whole report, line ends included, as it goes to standard output. `section` is the
// report number of the step that failed; a step without one leaves "line N of " out.
Text errorReport(ErrorNumber number, std::optional<int> section, const std::source_location& where);

}  // namespace doomtools::picbatch
