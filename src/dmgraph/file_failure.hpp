#pragma once
// A failure told to the user as "dmgraph: FILE: problem", and the step wrapper that gives the
// layers' errors the file they are about.

#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "dosfs/host_file_path.hpp"
#include "pictures/format_error.hpp"

namespace dmgraph {

struct FileFailure : std::runtime_error {
    FileFailure(std::string failedFile, const std::string& problem)
        : std::runtime_error(problem), file(std::move(failedFile)) {}
    std::string file;  // as the user named it
};

// Runs `step`; a damaged file, a name that leads nowhere or a failed system call becomes a
// FileFailure about `file`.
template <typename Step>
decltype(auto) aboutFile(const std::string& file, Step&& step) {
    try {
        return std::forward<Step>(step)();
    } catch (const FormatError& error) {
        throw FileFailure(file, error.what());
    } catch (const picbatch::PathError& error) {
        throw FileFailure(file, error.what());
    } catch (const std::system_error& error) {
        throw FileFailure(file, error.what());
    }
}

}  // namespace dmgraph
