#include "dosfs/list_file.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

#include <cerrno>
#include <new>
#include <utility>

#include "base/host_text.hpp"
#include "base/run_error.hpp"
#include "base/unique_fd.hpp"
#include "dosfs/dos_name.hpp"
#include "dosfs/file_errors.hpp"

namespace doomtools {
namespace {

constexpr std::uint8_t endMark = 26;  // Ctrl-Z

bool readableNow(int fd) {
    pollfd ready{fd, POLLIN, 0};
    return poll(&ready, 1, 0) > 0;
}

void waitForDescriptorAlone(int fd) {
    pollfd ready{fd, POLLIN, 0};
    poll(&ready, 1, -1);
}

}  // namespace

ListFile::ListFile(KeyReader readKey, HostPath host, FileCalls calls, DataWaiter waitForData)
    : readKey_(std::move(readKey)),
      host_(std::move(host)),
      calls_(std::move(calls)),
      waitForData_(waitForData ? std::move(waitForData) : waitForDescriptorAlone) {}

ListFile::~ListFile() {
    if (fd_ >= 0) calls_.close(fd_);
}

void ListFile::open(std::string_view name) {
    if (name.empty()) raiseError(badFileNameOrNumber, {"", "the list has no name"});
    if (std::optional<ListDevice> device = listDeviceOf(name)) {
        if (isOpen()) raiseError(fileAlreadyOpen);
        openDevice(*device, name);
        return;
    }
    ListPath path = host_.prepare(name);
    if (isOpen()) raiseError(fileAlreadyOpen);
    openHostFile(path);
}

void ListFile::openDevice(ListDevice device, std::string_view name) {
    const std::string word = hostTextFromDos(name.substr(0, 4));
    switch (device) {
        case ListDevice::keyboard:
            if (!readKey_) raiseError(deviceUnavailable, {word, "no keyboard here"});
            // Room for an extended key's two bytes.
            setUpRecord(Kind::keyboard, -1, 2);
            hostPath_ = word;
            return;
        case ListDevice::outputOnly:
            raiseError(badFileMode, {word, "a device that only takes output"});
        case ListDevice::serialPort:
            // No serial settings are understood, so whatever follows the colon (".DIR" from
            // the dialogue, at least) is not a valid one.
            raiseError(badFileName, {word, "no serial port settings are understood"});
        case ListDevice::pipe:
            raiseError(deviceUnavailable, {word, "no such device here"});
    }
}

void ListFile::openHostFile(const ListPath& path) {
    OpenedList opened = host_.openForReading(path);
    UniqueFd fd = std::move(opened.fd);
    struct stat status {};
    if (fstat(fd.get(), &status) != 0) {
        raiseError(deviceIoError, {opened.hostPath, systemWords(errno)});
    }
    if (S_ISDIR(status.st_mode)) {
        raiseError(pathFileAccessError, {opened.hostPath, std::string(directoryAsList)});
    }
    bool characterDevice = S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode);
    setUpRecord(characterDevice ? Kind::device : Kind::diskFile, fd.get(),
                characterDevice ? 1 : diskBlockSize);
    // A device stays non-blocking: a read with no writer at all ends its data at once, and one
    // with a writer that has sent nothing yet waits through the data waiter. A disk file never
    // waits either way.
    hostPath_ = std::move(opened.hostPath);
    if (characterDevice) {
        fd.release();
        return;
    }
    int flags = fcntl(fd.get(), F_GETFL);
    if (flags < 0 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) < 0) {
        const int error = errno;
        releaseRecord();
        raiseError(deviceIoError, {hostPath_, systemWords(error)});
    }
    fd.release();
}

void ListFile::setUpRecord(Kind kind, int fd, std::size_t bufferSize) {
    try {
        buffer_.assign(bufferSize, 0);
    } catch (const std::bad_alloc&) {
        releaseRecord();
        raiseError(outOfMemory);
    }
    kind_ = kind;
    fd_ = fd;
    byteCount_ = 0;
    readPosition_ = 0;
    dataMayRemain_ = true;
}

void ListFile::releaseRecord() {
    kind_ = Kind::closed;
    fd_ = -1;
    buffer_ = {};
    byteCount_ = 0;
    readPosition_ = 0;
    dataMayRemain_ = false;
}

void ListFile::close() {
    if (!isOpen()) return;
    int fd = fd_;
    bool characterDevice = isCharacterDevice();
    releaseRecord();
    // Linux has closed the descriptor even when close() reports EINTR: no retry.
    if (fd >= 0 && calls_.close(fd) != 0 && errno != EINTR) {
        raiseError(transferFailureError(errno, characterDevice));
    }
}

bool ListFile::refill() {
    if (kind_ == Kind::keyboard) {
        // The reader blocks until a key comes; an empty key string is no key at all.
        Text key;
        while (key.empty()) key = readKey_();
        buffer_.assign(key.begin(), key.end());
        byteCount_ = buffer_.size();
        readPosition_ = 0;
        return true;
    }
    ssize_t got;
    if (kind_ == Kind::device) {
        got = readDevice();
    } else {
        do {
            got = calls_.read(fd_, buffer_.data(), buffer_.size());
        } while (got < 0 && errno == EINTR);
    }
    // A failed read changes nothing: the file stays open with its buffer as it was.
    if (got < 0) {
        const int error = errno;
        raiseError(transferFailureError(error, isCharacterDevice()),
                   {hostPath_, "read failure: " + systemWords(error)});
    }
    byteCount_ = static_cast<std::size_t>(got);
    readPosition_ = 0;
    return got > 0;
}

ssize_t ListFile::readDevice() {
    for (;;) {
        const ssize_t got = calls_.read(fd_, buffer_.data(), buffer_.size());
        if (got >= 0) return got;
        const int failure = errno;
        if (failure == EINTR) continue;
        // EAGAIN with data waiting is not "nothing yet" but a failure of its own.
        if (failure != EAGAIN || readableNow(fd_)) {
            errno = failure;
            return got;
        }
        waitForData_(fd_);
        // The waiter may have acted on a key that ended the run and closed the list.
        if (!isOpen()) raiseError(badFileNameOrNumber);
    }
}

std::optional<std::uint8_t> ListFile::nextChar() {
    if (!isOpen()) raiseError(badFileNameOrNumber);
    if (!dataMayRemain_) return std::nullopt;
    if (readPosition_ == byteCount_ && !refill()) {
        dataMayRemain_ = false;
        return std::nullopt;
    }
    std::uint8_t byte = buffer_[readPosition_++];
    if (kind_ == Kind::diskFile && byte == endMark) {
        // Left in place: nothing after the first Ctrl-Z is ever read.
        --readPosition_;
        dataMayRemain_ = false;
        return std::nullopt;
    }
    return byte;
}

void ListFile::pushBack() {
    if (readPosition_ > 0) --readPosition_;
}

}  // namespace doomtools
