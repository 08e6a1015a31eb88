// The run log's file: the header goes only into a regular file that has nothing in it, each
// line starts on a line of its own, and a refused start takes back the file it made.

#include "files/append_log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/read_to_end.hpp"
#include "tests/support/temp_tree.hpp"

namespace doomtools::picbatch {
namespace {

using test::readToEnd;
using test::TempTree;

TEST(AppendLogTest, TheHeaderGoesOnlyIntoAnEmptyRegularFile) {
    struct Case {
        const char* name;
        const char* before;  // null: no file there
        const char* after;
    };
    const Case cases[] = {
        {"a new file", nullptr, "head\nline\n"},
        {"an empty file", "", "head\nline\n"},
        {"a file with lines", "old\n", "old\nline\n"},
        // A line an earlier run's full disk cut short stays cut, and does not swallow this one.
        {"a file ending inside a line", "old\n2027-01-", "old\n2027-01-\nline\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        if (c.before != nullptr) tree.writeFile("run.log", c.before);
        AppendLog log(tree.file("run.log"), "head\n");
        log.append("line\n");
        log.close();
        EXPECT_EQ(tree.readFile("run.log"), c.after);
        EXPECT_FALSE(log.failure().has_value());
    }
}

// Two programs that start a new log together: only the first line written gets the header.
TEST(AppendLogTest, TwoLogsStartedTogetherWriteOneHeader) {
    TempTree tree;
    AppendLog first(tree.file("run.log"), "head\n");
    AppendLog second(tree.file("run.log"), "head\n");
    second.append("second\n");
    first.append("first\n");
    first.close();
    second.close();
    EXPECT_EQ(tree.readFile("run.log"), "head\nsecond\nfirst\n");
}

TEST(AppendLogTest, AbandonRemovesOnlyAnEmptyFileItMade) {
    struct Case {
        const char* name;
        const char* before;  // null: no file there
        bool written;        // a line went in before the start was refused
        bool remains;
    };
    const Case cases[] = {
        {"a file it made", nullptr, false, false},
        {"a file that was there", "", false, true},
        {"a file it made and wrote", nullptr, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        if (c.before != nullptr) tree.writeFile("run.log", c.before);
        AppendLog log(tree.file("run.log"), "head\n");
        if (c.written) log.append("line\n");
        log.abandon();
        EXPECT_EQ(::access(tree.file("run.log").c_str(), F_OK) == 0, c.remains);
    }
}

// A FIFO is never new: whoever reads it gets the lines alone.
TEST(AppendLogTest, AFifoGetsNoHeader) {
    TempTree tree;
    const std::string fifo = tree.file("run.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    AppendLog log(fifo, "head\n");
    log.append("line\n");
    log.close();
    ASSERT_EQ(::fcntl(reader, F_SETFL, 0), 0);  // the writer has gone: the end comes
    EXPECT_EQ(readToEnd(reader), "line\n");
    ::close(reader);
}

}  // namespace
}  // namespace doomtools::picbatch
