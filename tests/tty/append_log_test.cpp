// The run log's file: the header goes only into a regular file that had nothing in it, and
// each line follows what was there.

#include "tty/append_log.hpp"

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
