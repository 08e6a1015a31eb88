// Picture files are read whole, within a bound, and only when they are regular files.

#include "dmgraph/input_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <system_error>

#include "tests/support/temp_tree.hpp"
#include "wad/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

using picbatch::test::TempTree;

TEST(InputFile, ReadsEveryByteOfAFileLargerThanOneRead) {
    TempTree tree;
    std::string content(200000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    tree.writeFile("BIG.PPM", content);
    std::vector<std::uint8_t> bytes = readWholeFile(tree.file("BIG.PPM"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
}

TEST(InputFile, EmptyFileIsNoBytes) {
    TempTree tree;
    tree.writeFile("EMPTY.GIF", "");
    EXPECT_TRUE(readWholeFile(tree.file("EMPTY.GIF")).empty());
}

TEST(InputFile, FileOverTheLimitIsRefused) {
    TempTree tree;
    tree.writeFile("T.PPM", std::string(1001, 'x'));
    EXPECT_EQ(readWholeFile(tree.file("T.PPM"), 1001).size(), 1001u);
    EXPECT_THROW(readWholeFile(tree.file("T.PPM"), 1000), FormatError);
}

TEST(InputFile, OnlyRegularFilesAreRead) {
    TempTree tree;
    tree.makeDirectory("DIR.GIF");
    EXPECT_THROW(readWholeFile(tree.file("DIR.GIF")), FormatError);
    // A FIFO without a writer would block a plain read for ever.
    ASSERT_EQ(mkfifo(tree.file("PIPE.GIF").c_str(), 0600), 0);
    EXPECT_THROW(readWholeFile(tree.file("PIPE.GIF")), FormatError);
}

TEST(InputFile, MissingFileIsASystemError) {
    TempTree tree;
    try {
        readWholeFile(tree.file("MISSING.GIF"));
        ADD_FAILURE() << "a missing file was read";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
}

}  // namespace
}  // namespace doomtools::dmgraph
