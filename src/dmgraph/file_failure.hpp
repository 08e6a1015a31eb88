#pragma once
// A failure told to the user as "dmgraph: FILE: problem", and the step wrapper that gives the
// layers' errors the file they are about.

#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "dosfs/host_file_path.hpp"
#include "wad/format_error.hpp"

namespace doomtools::dmgraph {

struct FileFailure : std::runtime_error {
    FileFailure(std::string failedFile, const std::string& problem)
        : std::runtime_error(problem), file(std::move(failedFile)) {}
    std::string file;  // as the user named it; the message shows it escaped
};

// What a failed run or batch entry tells in its one line: "FILE: problem" for a FileFailure,
// else the error's own text.
std::string problemOf(std::exception_ptr failure);

// Runs `step`; a damaged file, a name that leads nowhere, a failed system call or running out
// of memory becomes a FileFailure about `file`. Out of memory, the step's own allocations are
// gone by the time the failure's text is made.
template <typename Step>
decltype(auto) aboutFile(const std::string& file, Step&& step) {
    try {
        return std::forward<Step>(step)();
    } catch (const FormatError& error) {
        throw FileFailure(file, error.what());
    } catch (const PathError& error) {
        throw FileFailure(file, error.what());
    } catch (const std::system_error& error) {
        throw FileFailure(file, error.what());
    } catch (const std::bad_alloc&) {
        throw FileFailure(file, "out of memory");
    }
}

}  // namespace doomtools::dmgraph
