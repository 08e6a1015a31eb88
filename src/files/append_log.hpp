#pragma once
// A file that whole lines are appended to, for the record of the runs. Each line goes out in
// one write on a descriptor opened with O_APPEND, so that the lines of two programs appending
// to the same file never mix. A write that fails is not raised: the program goes on, and the
// first failure is kept for the one report at its end.
//
// A regular file is written only under an exclusive flock, which every program writing the
// log takes around each line: under it the file's size and last byte say what the line needs
// in front of it. An empty file gets the header first, so that of two programs starting a new
// log together only the first to write puts it in; a file whose last byte is not a line end
// (a line cut short by a full disk, by this program or an earlier one) gets a line end first,
// so that the cut line never swallows the next one. A device or a FIFO gets the lines alone.

#include <optional>
#include <string>
#include <string_view>

#include "base/unique_fd.hpp"

namespace doomtools::picbatch {

// Opens `path` (a file, a device or a FIFO) write-only for appending, with `extraFlags`
// (O_CREAT) besides, without waiting for a reader. Without O_NONBLOCK a FIFO nobody reads
// would hold the open for ever; with it the open fails at once (ENXIO). Writes then wait for
// the reader as usual. An invalid descriptor, with errno set, when the open fails.
UniqueFd openForAppending(const std::string& path, int extraFlags = 0);

class AppendLog {
  public:
    // Opens `path` for appending, creating it when it is not there. `header` (a whole line)
    // goes in front of a line written into an empty regular file. Throws std::system_error,
    // with the system's reason, when the file cannot be opened for writing.
    AppendLog(std::string path, std::string header);

    // Appends one whole line, its line end included.
    void append(std::string_view line);
    // Closes the file; a failure to close is a failure like a write's. Nothing happens when
    // it is closed already.
    void close();
    // For a start that is refused after the log was opened: closes it and, when this log
    // created the file and the file is still empty, removes it, so that a program that never
    // ran leaves nothing behind.
    void abandon();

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
    std::string header_;
    bool created_ = false;  // the open made the file; set by the open, so declared before fd_
    UniqueFd fd_;
    // Reads the file's last byte; only for a regular file that may be read.
    UniqueFd reader_;
    bool regular_ = false;
    std::optional<Failure> failure_;
};

}  // namespace doomtools::picbatch
