#pragma once
// Numbered run-time errors. A failing service raises one and never returns; the main flow
// catches it and decides whether an armed handler takes over or the program ends.

#include <cstdint>
#include <source_location>
#include <string>
#include <utility>

namespace doomtools {

using ErrorNumber = std::uint16_t;

inline constexpr ErrorNumber noError = 0;
inline constexpr ErrorNumber illegalFunctionCall = 5;
inline constexpr ErrorNumber outOfMemory = 7;
inline constexpr ErrorNumber outOfStringSpace = 14;
inline constexpr ErrorNumber deviceTimeout = 24;
inline constexpr ErrorNumber deviceFault = 25;
inline constexpr ErrorNumber outOfPaper = 27;
inline constexpr ErrorNumber badFileNameOrNumber = 52;
inline constexpr ErrorNumber fileNotFound = 53;
inline constexpr ErrorNumber badFileMode = 54;
inline constexpr ErrorNumber fileAlreadyOpen = 55;
inline constexpr ErrorNumber deviceIoError = 57;
inline constexpr ErrorNumber inputPastEndOfFile = 62;
inline constexpr ErrorNumber badFileName = 64;
inline constexpr ErrorNumber deviceUnavailable = 68;
inline constexpr ErrorNumber permissionDenied = 70;
inline constexpr ErrorNumber diskNotReady = 71;
inline constexpr ErrorNumber diskMediaError = 72;
inline constexpr ErrorNumber pathFileAccessError = 75;
inline constexpr ErrorNumber pathNotFound = 76;

// Fatal conditions: never trapped.
inline constexpr ErrorNumber stringSpaceCorrupt = 0x9000;
inline constexpr ErrorNumber outOfStackSpace = 0x9007;
inline constexpr ErrorNumber requiresDos210 = 0x9800;
inline constexpr ErrorNumber runtimeInitializationError = 0x9801;
inline constexpr ErrorNumber startupOutOfMemory = 0x9802;
inline constexpr ErrorNumber memoryArenaError = 0x9803;
inline constexpr ErrorNumber farHeapCorrupt = 0x9804;

// Why a service failed, in words for the user: what it tried (a host path, or a name as it was
// typed) and what went wrong there, both UTF-8. Empty where the number says all there is, as
// at the end of a list.
struct FailureReason {
    std::string subject;
    std::string why;

    bool empty() const { return why.empty(); }
    // "subject: why", or the why alone.
    std::string line() const { return subject.empty() ? why : subject + ": " + why; }
};

// The raised condition. It carries the call site so that the report can name where the
// program failed, and the reason when the service could tell one.
class RunError {
  public:
    RunError(ErrorNumber number, std::source_location where, FailureReason reason = {})
        : number_(number), where_(where), reason_(std::move(reason)) {}
    ErrorNumber number() const { return number_; }
    const std::source_location& where() const { return where_; }
    const FailureReason& reason() const { return reason_; }

  private:
    ErrorNumber number_;
    std::source_location where_;
    FailureReason reason_;
};

[[noreturn]] inline void raiseError(ErrorNumber number,
                                    std::source_location where = std::source_location::current()) {
    throw RunError(number, where);
}

[[noreturn]] inline void raiseError(ErrorNumber number, FailureReason reason,
                                    std::source_location where = std::source_location::current()) {
    throw RunError(number, where, std::move(reason));
}

}  // namespace doomtools
