#pragma once
// A file that whole lines are appended to, for the record of the runs. Each line goes out in
// one write on a descriptor opened with O_APPEND, so that the lines of two programs appending
// to the same file never mix. A write that fails is not raised: the program goes on, and the
// first failure is kept for the one report at its end.

#include <optional>
#include <string>
#include <string_view>

#include "base/unique_fd.hpp"

namespace doomtools::picbatch {

class AppendLog {
  public:
    // Opens `path` for appending, creating it when it is not there. `header` (a whole line)
    // goes in front of the first line when the file was empty. Throws std::system_error,
    // with the system's reason, when the file cannot be opened for writing.
    AppendLog(std::string path, std::string header);

    // Appends one whole line, its line end included.
    void append(std::string_view line);
    // Closes the file; a failure to close is a failure like a write's. Nothing happens when
    // it is closed already.
    void close();

    const std::string& path() const { return path_; }
    // What went wrong first ("No space left on device") and how many lines were lost, or
    // nothing when every line got through.
    struct Failure {
        std::string reason;
        int lostLines = 0;
    };
    const std::optional<Failure>& failure() const { return failure_; }

  private:
    void fail(int error, bool lineLost);

    std::string path_;
    std::string header_;  // empty once written, or when the file had lines already
    UniqueFd fd_;
    std::optional<Failure> failure_;
};

}  // namespace doomtools::picbatch
