#pragma once
// The one list file the program opens: the name checks, the opening, and the byte source the
// entry reader gathers from.
//
// A disk file is read in 512-byte blocks, one read() each, and ends at its physical end or at
// its first Ctrl-Z. A FIFO or a character device is read one byte per read(): what has
// arrived is delivered as soon as it arrives, and Ctrl-Z is an ordinary byte; its data end
// when the writer closes (a FIFO without a writer at that moment reads as empty). Such a read
// never blocks: when nothing has arrived yet, the list waits through the data waiter given to
// the constructor, so that whoever owns the list can go on answering its user meanwhile. Its
// terminal settings, if it is a terminal, are left alone: they belong to whoever owns it.
// KYBD: reads the program's own keys through the key reader given to the constructor.

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.hpp"
#include "dosfs/char_source.hpp"
#include "dosfs/host_path.hpp"

namespace doomtools {

// The two calls on an open descriptor whose failures the list file reports, replaceable so
// that failures the host rarely gives can be tried.
struct FileCalls {
    std::function<ssize_t(int, void*, std::size_t)> read =
        [](int fd, void* bytes, std::size_t count) { return ::read(fd, bytes, count); };
    std::function<int(int)> close = [](int fd) { return ::close(fd); };
};

class ListFile final : public CharSource {
  public:
    // Blocks until the next key and returns its key string: one byte, or 0 and an extended
    // code. Without one, KYBD: is a device that is not there (68).
    using KeyReader = std::function<Text()>;
    // Returns once the descriptor may have data, or something else may need the caller's
    // attention: the list asks again when nothing came. It may raise or end the program.
    // Without one, the list waits for its descriptor alone.
    using DataWaiter = std::function<void(int fd)>;

    static constexpr std::size_t diskBlockSize = 512;

    explicit ListFile(KeyReader readKey = {}, HostPath host = HostPath(),
                      FileCalls calls = FileCalls(), DataWaiter waitForData = {});
    ~ListFile() override;
    ListFile(const ListFile&) = delete;
    ListFile& operator=(const ListFile&) = delete;

    // Opens the named file or device for reading from its first byte. On failure it raises
    // the run-time error, with the host path or the name it refused and why, and stays
    // closed. A failing read says why as well.
    void open(std::string_view name);
    // Closes the file if it is open; nothing happens if it is not. A failing close raises its
    // error, but the file is closed all the same.
    void close();

    bool isOpen() const { return kind_ != Kind::closed; }
    bool isCharacterDevice() const { return kind_ == Kind::device || kind_ == Kind::keyboard; }

    // Reading a closed list raises 52, like any read of a file number that is not open.
    std::optional<std::uint8_t> nextChar() override;
    void pushBack() override;
    bool readsAheadAfterLineEnd() const override { return kind_ != Kind::keyboard; }

  private:
    enum class Kind { closed, diskFile, device, keyboard };

    void openDevice(ListDevice device, std::string_view name);
    void openHostFile(const ListPath& path);
    void setUpRecord(Kind kind, int fd, std::size_t bufferSize);
    bool refill();
    ssize_t readDevice();
    void releaseRecord();

    KeyReader readKey_;
    HostPath host_;
    FileCalls calls_;
    DataWaiter waitForData_;

    Kind kind_ = Kind::closed;
    int fd_ = -1;
    std::string hostPath_;  // where the open list lies, to name it when a read fails
    std::vector<std::uint8_t> buffer_;
    std::size_t byteCount_ = 0;
    std::size_t readPosition_ = 0;
    bool dataMayRemain_ = false;
};

}  // namespace doomtools
