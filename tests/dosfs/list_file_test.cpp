// The list file as an open file: devices, the keyboard, how it reads, its failures, and that
// it gives back every descriptor it takes.

#include "dosfs/list_file.hpp"
#include "tests/support/raised_error.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/run_error.hpp"
#include "dosfs/read_file_item.hpp"
#include "tests/support/temp_tree.hpp"

namespace doomtools::picbatch {
namespace {

using test::TempTree;
using test::WorkingDirectoryGuard;

using test::raisedBy;
using test::reasonRaisedBy;
using namespace std::chrono_literals;

// The tree's root is the current directory; LIST.DIR holds three entries.
class ListFileTest : public testing::Test {
  protected:
    void SetUp() override {
        tree.writeFile("LIST.DIR", "ONE\r\nTWO\r\nTHREE\r\n");
        // A fatal failure in SetUp keeps the test body from running, so no test looks for its
        // relative names in another directory.
        ASSERT_EQ(chdir(tree.root().c_str()), 0);
    }

    TempTree tree;
    // Declared after the tree, so it is destroyed first, while the tree still exists.
    WorkingDirectoryGuard cwd;
};

// Keys handed out one per call, as the keyboard would give them; the test fails if the list
// asks for a key nobody typed (the real reader would wait for ever).
class ScriptedKeys {
  public:
    explicit ScriptedKeys(std::vector<Text> keys) : keys_(keys.begin(), keys.end()) {}
    // The returned reader holds a pointer to this object, so the keys must outlive the list that
    // uses it. The tests declare them before the list for that reason.
    ListFile::KeyReader reader() {
        return [this] {
            // Counted before the empty check, so a call that finds no key left counts too.
            ++calls_;
            if (keys_.empty()) {
                ADD_FAILURE() << "a key was awaited that was never typed";
                // ADD_FAILURE does not leave the function, so some key has to be returned. Enter
                // ends the entry being read, and the test can go on to report the failure.
                return Text("\r");
            }
            Text key = keys_.front();
            keys_.pop_front();
            return key;
        };
    }
    int calls() const { return calls_; }

  private:
    std::deque<Text> keys_;
    int calls_ = 0;
};

// One name to open on a closed list. A row with noError must have an empty reason, and it also
// tells the test to expect an open list.
struct DeviceCase {
    const char* label;
    const char* name;
    ErrorNumber error;
    const char* reason;  // what the refusal says; empty for an open
};

void PrintTo(const DeviceCase& c, std::ostream* out) {
    *out << c.label;
}

// Joins the fixture with the parameter interface, so that each row starts in a fresh tree with its
// own LIST.DIR.
class ListDeviceTest : public ListFileTest, public testing::WithParamInterface<DeviceCase> {};

TEST_P(ListDeviceTest, OpensOrRefuses) {
    const DeviceCase& c = GetParam();
    // With no keys scripted, an open that asked for one would fail the test.
    ScriptedKeys keys({});
    ListFile list(keys.reader());
    EXPECT_EQ(raisedBy([&] { list.open(c.name); }), c.error) << c.name;
    EXPECT_EQ(list.isOpen(), c.error == noError);
    // The reason is taken from a second list, because in the noError rows the first one is now
    // open and would refuse another open as already open.
    ListFile again(keys.reader());
    EXPECT_EQ(reasonRaisedBy([&] { again.open(c.name); }), c.reason);
}

// Device words match in any case and are repeated in the reason as typed: "cons:.DIR" is refused
// as "cons:". The extension may be missing, as in "Kybd:". A word that is no device, such as LPT4,
// falls through to the DOS name check, which quotes the whole name and objects to the colon.
INSTANTIATE_TEST_SUITE_P(
    Devices, ListDeviceTest,
    testing::Values(
        DeviceCase{"emptyName", "", badFileNameOrNumber, "the list has no name"},
        DeviceCase{"keyboard", "KYBD:.DIR", noError, ""},
        DeviceCase{"keyboardLowerCase", "kybd:.DIR", noError, ""},
        DeviceCase{"keyboardBare", "Kybd:", noError, ""},
        DeviceCase{"screen", "SCRN:.DIR", badFileMode, "SCRN: a device that only takes output"},
        DeviceCase{"console", "cons:.DIR", badFileMode, "cons: a device that only takes output"},
        DeviceCase{"printer1", "LPT1:.DIR", badFileMode, "LPT1: a device that only takes output"},
        DeviceCase{"printer2", "lpt2:.DIR", badFileMode, "lpt2: a device that only takes output"},
        DeviceCase{"printer3", "LPT3:.DIR", badFileMode, "LPT3: a device that only takes output"},
        DeviceCase{"serial1", "COM1:.DIR", badFileName,
                   "COM1: no serial port settings are understood"},
        DeviceCase{"serial2", "com2:.DIR", badFileName,
                   "com2: no serial port settings are understood"},
        DeviceCase{"pipe", "PIPE:.DIR", deviceUnavailable, "PIPE: no such device here"},
        DeviceCase{"notADeviceWord", "LPT4:.DIR", badFileName,
                   "LPT4:.DIR: a DOS name cannot hold :"},
        DeviceCase{"colonTooEarly", "KYB:.DIR", badFileName, "KYB:.DIR: a DOS name cannot hold :"}),
    [](const testing::TestParamInfo<DeviceCase>& row) { return std::string(row.param.label); });

TEST_F(ListFileTest, KeyboardDeliversKeysAndStopsAtTheLineEnd) {
    // An extended key gives 0 and its code; the 0 is dropped like any NUL.
    ScriptedKeys keys({"p", "I", Text("\0H", 2), "\x1A", "\r", "\"", "A", ",", "B", "\"", "\r"});
    ListFile list(keys.reader());
    list.open("KYBD:.DIR");
    EXPECT_TRUE(list.isCharacterDevice());
    // Looking past Enter for a line feed would mean waiting for another key.
    EXPECT_FALSE(list.readsAheadAfterLineEnd());

    EXPECT_EQ(readFileItem(list), "pIH\x1A");
    EXPECT_EQ(keys.calls(), 5) << "no key may be awaited after Enter";
    EXPECT_EQ(readFileItem(list), "A,B");
    // Six more keys: the quote, A, the comma, B, the closing quote and Enter. The closing quote
    // alone does not end the entry, and the comma inside the quotes does not split it.
    EXPECT_EQ(keys.calls(), 11);
}

// A list built without a key reader refuses the keyboard when it is opened, not at the first read.
// The second open gives the same refusal because the first left the list closed.
TEST_F(ListFileTest, KeyboardWithoutKeysIsUnavailable) {
    ListFile list;
    EXPECT_EQ(raisedBy([&] { list.open("KYBD:.DIR"); }), deviceUnavailable);
    EXPECT_EQ(reasonRaisedBy([&] { list.open("KYBD:.DIR"); }), "KYBD: no keyboard here");
}

// Wraps the real calls and notes the size of every read asked for.
FileCalls recordingReads(std::vector<std::size_t>& sizes) {
    // Only read is replaced; the other calls keep their defaults. The lambda refers to the
    // caller's vector, which must therefore outlive the list.
    FileCalls calls;
    calls.read = [&sizes](int fd, void* bytes, std::size_t count) {
        // Notes the size asked for, not the size received, so a short read at the end of a file
        // still shows as a full block.
        sizes.push_back(count);
        return ::read(fd, bytes, count);
    };
    return calls;
}

TEST_F(ListFileTest, DiskFileIsReadOneBlockPerRead) {
    tree.writeFile("BIG.DIR", std::string(1300, 'X'));
    std::vector<std::size_t> sizes;
    ListFile list({}, HostPath(), recordingReads(sizes));
    list.open("BIG.DIR");
    EXPECT_FALSE(list.isCharacterDevice());
    EXPECT_TRUE(list.readsAheadAfterLineEnd());
    // The text has no line end, and the end of the file completes the entry without an error. Only
    // asking for a further entry would raise one.
    EXPECT_EQ(raisedBy([&] { readFileItem(list); }), noError);
    // 512 + 512 + 276 bytes, then the read that finds the end.
    EXPECT_EQ(sizes, std::vector<std::size_t>(4, 512));
}

TEST_F(ListFileTest, NothingAfterCtrlZIsRead) {
    tree.writeFile("STOP.DIR", "A\r\n\x1A" + std::string(3000, 'B'));
    std::vector<std::size_t> sizes;
    ListFile list({}, HostPath(), recordingReads(sizes));
    list.open("STOP.DIR");
    EXPECT_EQ(readFileItem(list), "A");
    // Asked repeatedly to show that the end is remembered: each call raises the error again
    // without going back to the disk.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(raisedBy([&] { readFileItem(list); }), inputPastEndOfFile);
    }
    // The file has 3004 bytes, but the first block of 512 already holds the Ctrl-Z at its fourth
    // byte, so no second read is due.
    EXPECT_EQ(sizes.size(), 1u);
}

TEST_F(ListFileTest, FifoIsReadByteByByteWithCtrlZOrdinary) {
    ASSERT_EQ(mkfifo("FEED.DIR", 0600), 0);
    std::vector<std::size_t> sizes;
    ListFile list({}, HostPath(), recordingReads(sizes));
    list.open("FEED.DIR");  // must not wait for a writer
    EXPECT_TRUE(list.isCharacterDevice());
    EXPECT_TRUE(list.readsAheadAfterLineEnd());

    // A nonblocking open for writing fails while nobody has the FIFO open for reading, so the list
    // has to be opened first.
    int writer = ::open("FEED.DIR", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const std::string data =
        "A\x1A"
        "B\r\nC";
    // The six bytes stay in the pipe after the writer closes. The reader gets them first and sees
    // the end only afterwards.
    ASSERT_EQ(::write(writer, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    ::close(writer);

    EXPECT_EQ(readFileItem(list),
              "A\x1A"
              "B");
    EXPECT_EQ(readFileItem(list), "C");
    EXPECT_EQ(raisedBy([&] { readFileItem(list); }), inputPastEndOfFile);
    // Compared with a vector of ones of the same length, so the check covers the size of each read
    // and the next one covers their number.
    EXPECT_EQ(sizes, std::vector<std::size_t>(sizes.size(), 1));
    // Six bytes take six reads, and a seventh finds the end that completes "C". The failed request
    // after it makes no further read.
    EXPECT_EQ(sizes.size(), data.size() + 1);
}

// With no writer, a read on a FIFO reports the end at once, so the list must take this as an empty
// list and not wait.
TEST_F(ListFileTest, FifoWithoutWriterReadsAsEmpty) {
    ASSERT_EQ(mkfifo("FEED.DIR", 0600), 0);
    ListFile list;
    list.open("FEED.DIR");
    EXPECT_EQ(raisedBy([&] { readFileItem(list); }), inputPastEndOfFile);
}

// A writer that is there but has sent nothing: the list waits through its waiter, which here
// plays the part of the data arriving. Should the list block in its read instead, a guard
// writes after a few seconds so that the test ends and fails.
TEST_F(ListFileTest, FifoWithASilentWriterWaitsThroughTheWaiter) {
    ASSERT_EQ(mkfifo("FEED.DIR", 0600), 0);
    struct stat fifo {};
    ASSERT_EQ(stat("FEED.DIR", &fifo), 0);
    int writer = -1;
    std::vector<bool> waitedOnTheFifo;
    // The inode shows that the descriptor handed to the waiter belongs to the list's FIFO. The
    // writer is captured by reference, since it is opened only after the list.
    ListFile list({}, HostPath(), FileCalls(), [&](int fd) {
        struct stat waited {};
        waitedOnTheFifo.push_back(fstat(fd, &waited) == 0 && waited.st_ino == fifo.st_ino);
        // The first call returns with nothing sent. The second sends the entry and closes the
        // writer, so later reads find the end.
        if (waitedOnTheFifo.size() == 2) {
            ASSERT_EQ(::write(writer, "A\r\n", 3), 3);
            ::close(writer);
        }
    });
    list.open("FEED.DIR");
    writer = ::open("FEED.DIR", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);

    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread guard([&] {
        std::unique_lock lock(mutex);
        if (!finished.wait_for(lock, 5s, [&] { return done; })) {
            // If the guard has to act, the entry becomes "Z" and the comparison with "A" below
            // fails. The result of the write is of no use here.
            [[maybe_unused]] ssize_t ignored = ::write(writer, "Z\r\n", 3);
            ::close(writer);
        }
    });
    const Text entry = readFileItem(list);
    {
        // Set under the mutex, so that the guard cannot miss the change between testing done and
        // going to sleep.
        std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_one();
    // The guard uses locals of this test by reference, and destroying a thread that is still
    // joinable ends the program.
    guard.join();

    EXPECT_EQ(entry, "A");
    // Woken once with nothing there yet, the list asks again before it waits again.
    EXPECT_EQ(waitedOnTheFifo, std::vector<bool>({true, true}));
    EXPECT_EQ(raisedBy([&] { readFileItem(list); }), inputPastEndOfFile);
}

TEST_F(ListFileTest, CharacterDeviceKeepsCtrlZ) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios raw{};
    ASSERT_EQ(tcgetattr(slave, &raw), 0);
    // In its usual mode a terminal holds input back until a line is complete, turns carriage
    // return into line feed and acts on Ctrl-Z. Raw mode passes the bytes through as written.
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);
    // Copied into a string while the slave is still open, because ttyname returns a pointer to
    // storage it may reuse.
    std::string slaveName = ttyname(slave);
    ::close(slave);

    {
        ListFile list;
        // Gives a name such as "C:/dev/pts/3", so forward slashes and lower case must be accepted
        // in a path.
        list.open("C:" + slaveName);
        EXPECT_TRUE(list.isCharacterDevice());
        // The trailing "C," lets the look-ahead after the carriage return find a byte.
        const std::string data =
            "A\x1A"
            "B\rC,";
        ASSERT_EQ(::write(master, data.data(), data.size()), static_cast<ssize_t>(data.size()));
        EXPECT_EQ(readFileItem(list),
                  "A\x1A"
                  "B");
        // The comma ends this entry, so the list needs no byte after it. Without the comma the
        // read would wait for more input on the open terminal.
        EXPECT_EQ(readFileItem(list), "C");
    }
    ::close(master);
}

TEST_F(ListFileTest, NullDeviceHasNoEntries) {
    ListFile list;
    list.open("C:\\DEV\\NULL");
    EXPECT_TRUE(list.isCharacterDevice());
    EXPECT_EQ(raisedBy([&] { readFileItem(list); }), inputPastEndOfFile);
}

TEST_F(ListFileTest, HardwareReadFailureIsDeviceIoError) {
    // Reading process memory at address 0 fails with EIO, though the file is a regular one.
    ListFile list;
    // Whether this file may be opened depends on the system, so a refusal skips the test.
    if (raisedBy([&] { list.open("C:\\PROC\\SELF\\MEM"); }) != noError) {
        GTEST_SKIP() << "/proc/self/mem cannot be opened here";
    }
    EXPECT_FALSE(list.isCharacterDevice());
    EXPECT_EQ(raisedBy([&] { readFileItem(list); }), deviceIoError);
    EXPECT_TRUE(list.isOpen());
    // A second read fails in the same way: the failure is not remembered as the end of the file.
    // The reason names the host path that was found, not the DOS name given.
    EXPECT_EQ(reasonRaisedBy([&] { readFileItem(list); }),
              "/proc/self/mem: read failure: input/output error");
}

struct FailureCase {
    const char* label;
    bool fromFifo;
    int error;
    ErrorNumber raised;
    const char* words;  // the system's, after the list's path
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.label;
}

// Runs the same failures against a disk file and a FIFO, since the same system error can be raised
// as a different number on each.
class ListFailureTest : public ListFileTest, public testing::WithParamInterface<FailureCase> {
  protected:
    // Opens a list of "A", 600 B's and "C", on disk or through a FIFO whose writer has
    // already written everything and gone.
    void openList(ListFile& list) {
        const std::string data = "A\r\n" + std::string(600, 'B') + "\r\nC";
        if (!GetParam().fromFifo) {
            tree.writeFile("FAIL.DIR", data);
            list.open("FAIL.DIR");
            return;
        }
        ASSERT_EQ(mkfifo("FAIL.DIR", 0600), 0);
        list.open("FAIL.DIR");
        // Opened after the list, as a nonblocking writer needs a reader. The 606 bytes fit in the
        // pipe, so they can be written before anything is read.
        int writer = ::open("FAIL.DIR", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        ASSERT_EQ(::write(writer, data.data(), data.size()), static_cast<ssize_t>(data.size()));
        ::close(writer);
    }
};

TEST_P(ListFailureTest, ReadFailureLeavesTheFileAsItWas) {
    const FailureCase& c = GetParam();
    int reads = 0;
    // On disk the first read brings 512 bytes and the second fails. On the FIFO, reads 1 to 3 take
    // "A" and its line end, reads 4 to 9 take six B's, and read 10 fails.
    int failAt = c.fromFifo ? 10 : 2;  // within the B's
    FileCalls calls;
    calls.read = [&](int fd, void* bytes, std::size_t count) -> ssize_t {
        // Fails once without touching the descriptor, so no bytes are lost and the next read
        // continues at the same place.
        if (++reads == failAt) {
            errno = c.error;
            return -1;
        }
        return ::read(fd, bytes, count);
    };
    ListFile list({}, HostPath(), calls);
    openList(list);
    EXPECT_EQ(readFileItem(list), "A");
    try {
        readFileItem(list);
        ADD_FAILURE() << "the read did not fail";
    } catch (const RunError& error) {
        EXPECT_EQ(error.number(), c.raised);
        EXPECT_EQ(error.reason().line(),
                  (tree.root() / "FAIL.DIR").string() + ": read failure: " + c.words);
    }
    EXPECT_TRUE(list.isOpen());
    // The B's delivered before the failure went with the abandoned entry; the rest follow.
    std::size_t delivered = c.fromFifo ? 6 : 512 - 3;
    // On disk 509 B's went with the first block, leaving 91; on the FIFO six went, leaving 594.
    EXPECT_EQ(readFileItem(list), std::string(600 - delivered, 'B'));
    EXPECT_EQ(readFileItem(list), "C");
}

TEST_P(ListFailureTest, CloseFailureStillCloses) {
    const FailureCase& c = GetParam();
    FileCalls calls;
    // Really closes the descriptor before reporting failure, so that none is leaked. errno is set
    // last because the real close may change it.
    calls.close = [&](int fd) {
        ::close(fd);
        errno = c.error;
        return -1;
    };
    ListFile list({}, HostPath(), calls);
    openList(list);
    EXPECT_NE(raisedBy([&] { list.close(); }), noError);
    EXPECT_FALSE(list.isOpen());
    // Would be refused as already open if the failed close had left the list holding its file.
    EXPECT_EQ(raisedBy([&] { list.open("LIST.DIR"); }), noError);
    EXPECT_NE(raisedBy([&] { list.close(); }), noError);
    EXPECT_FALSE(list.isOpen());
}

// Disk files tell the errors apart: EAGAIN is permissionDenied and EACCES is pathFileAccessError.
// Through a FIFO both become deviceIoError, and only the words still differ.
INSTANTIATE_TEST_SUITE_P(
    Failures, ListFailureTest,
    testing::Values(
        FailureCase{"diskLock", false, EAGAIN, permissionDenied,
                    "resource temporarily unavailable"},
        FailureCase{"diskDenied", false, EACCES, pathFileAccessError, "permission denied"},
        FailureCase{"diskBadDescriptor", false, EBADF, pathFileAccessError, "bad file descriptor"},
        FailureCase{"diskHardware", false, EIO, deviceIoError, "input/output error"},
        FailureCase{"diskMediumGone", false, ENOMEDIUM, diskNotReady, "no medium found"},
        FailureCase{"deviceLock", true, EAGAIN, deviceIoError, "resource temporarily unavailable"},
        FailureCase{"deviceDenied", true, EACCES, deviceIoError, "permission denied"}),
    [](const testing::TestParamInfo<FailureCase>& row) { return std::string(row.param.label); });

TEST_F(ListFileTest, OpenChecksComeInTheirOrder) {
    tree.makeDirectory("SUB");
    ListFile list;
    list.open("LIST.DIR");
    EXPECT_EQ(readFileItem(list), "ONE");
    // Name errors come before "already open"; the disk is only asked after it.
    EXPECT_EQ(raisedBy([&] { list.open(""); }), badFileNameOrNumber);
    EXPECT_EQ(raisedBy([&] { list.open("D:LIST.DIR"); }), deviceUnavailable);
    EXPECT_EQ(raisedBy([&] { list.open("A+B.DIR"); }), badFileName);
    EXPECT_EQ(raisedBy([&] { list.open("LIST.DIR"); }), fileAlreadyOpen);
    EXPECT_EQ(raisedBy([&] { list.open("MISSING.DIR"); }), fileAlreadyOpen);
    EXPECT_EQ(raisedBy([&] { list.open("SUB"); }), fileAlreadyOpen);
    // On a closed list this name gives badFileMode; here the open list is noticed first.
    EXPECT_EQ(raisedBy([&] { list.open("SCRN:.DIR"); }), fileAlreadyOpen);
    // Unlike "D:LIST.DIR" above, the spelling with a backslash after the drive gets as far as the
    // "already open" check.
    EXPECT_EQ(raisedBy([&] { list.open("D:\\LIST.DIR"); }), fileAlreadyOpen);
    // The open list is untouched by all of that.
    EXPECT_EQ(readFileItem(list), "TWO");
}

TEST_F(ListFileTest, CloseEndsTheRun) {
    ListFile list;
    // Closing a list that was never opened does nothing, however often it is repeated.
    EXPECT_EQ(raisedBy([&] { list.close(); }), noError);
    EXPECT_EQ(raisedBy([&] { list.close(); }), noError);
    EXPECT_EQ(raisedBy([&] { list.nextChar(); }), badFileNameOrNumber);

    ListFile other;
    list.open("LIST.DIR");
    // The same file under a lower-case name. Both lists have it open at once, and each keeps its
    // own reading position.
    other.open("list.dir");
    EXPECT_EQ(readFileItem(list), "ONE");
    list.close();
    EXPECT_FALSE(list.isOpen());
    EXPECT_TRUE(other.isOpen());  // each list is closed on its own
    EXPECT_EQ(readFileItem(other), "ONE");
    other.close();
    EXPECT_FALSE(other.isOpen());

    // A new run reads from the start again.
    list.open("LIST.DIR");
    EXPECT_EQ(readFileItem(list), "ONE");
    list.close();
    EXPECT_EQ(raisedBy([&] { list.nextChar(); }), badFileNameOrNumber);
}

// The count includes the descriptor opendir itself holds. That adds one to each call, so two
// counts can still be compared.
int openDescriptorCount() {
    int count = 0;
    DIR* fds = opendir("/proc/self/fd");
    // A negative count makes the check before the loop stop the test where /proc is not available.
    if (fds == nullptr) return -1;
    while (dirent* entry = readdir(fds)) {
        if (entry->d_name[0] != '.') ++count;
    }
    closedir(fds);
    return count;
}

TEST_F(ListFileTest, NoDescriptorOutlivesItsRun) {
    tree.writeFile("Sub/Deeper/Found.Dir", "FOUND\r\n");
    tree.makeDirectory("ADIR.DIR");
    ASSERT_EQ(mkfifo("FEED.DIR", 0600), 0);
    const int before = openDescriptorCount();
    ASSERT_GT(before, 0);

    // One Enter for each of the 100 runs. An empty entry uses up exactly one key, so a list that
    // read further would run out of keys.
    ScriptedKeys keys(std::vector<Text>(100, "\r"));
    ListFile list(keys.reader());
    for (int run = 0; run < 100; ++run) {
        // Every way a run can go: good opens ended by close, failed opens.
        list.open(run % 2 ? "LIST.DIR" : "sub\\deeper\\found.dir");
        readFileItem(list);
        // A refused open must neither replace the open file nor keep a descriptor of its own.
        EXPECT_EQ(raisedBy([&] { list.open("LIST.DIR"); }), fileAlreadyOpen);
        list.close();
        EXPECT_EQ(raisedBy([&] { list.open("MISSING.DIR"); }), fileNotFound);
        EXPECT_EQ(raisedBy([&] { list.open("SUB\\NONE\\X.DIR"); }), pathNotFound);
        EXPECT_EQ(raisedBy([&] { list.open("ADIR.DIR"); }), pathFileAccessError);
        list.open("FEED.DIR");
        EXPECT_EQ(raisedBy([&] { readFileItem(list); }), inputPastEndOfFile);
        list.close();
        list.open("KYBD:.DIR");
        readFileItem(list);
        list.close();
    }
    {
        // Left open on purpose, so that the destructor has to give the descriptor back.
        ListFile destroyedOpen;
        destroyedOpen.open("LIST.DIR");
    }
    // The outer list still exists but is closed, so the count must match exactly. One descriptor
    // lost per run would show as 100 more.
    EXPECT_EQ(openDescriptorCount(), before);
}

}  // namespace
}  // namespace doomtools::picbatch
