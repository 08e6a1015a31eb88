// An update stopped after any one of its writes or syncs, as a kill stops it, or failing at
// any one of them, leaves the old WAD or the new one whole; so does a power cut that loses
// whatever was not synced yet.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "tests/support/temp_tree.hpp"
#include "tests/support/wad_builder.hpp"
#include "tests/wad/wad_snapshot.hpp"
#include "wad/format_error.hpp"
#include "wad/wad_file.hpp"

namespace doomtools::dmgraph {
namespace {

using picbatch::test::TempTree;
using test::snapshotOf;
using test::toBytes;
using test::WadBuilder;
using test::WadSnapshot;

// What a kill does to the update: nothing after the call that was last to run.
struct Stopped {};

struct Call {
    bool isSync = false;
    std::int64_t offset = 0;
    std::string bytes;  // what a write put into the file
};

enum class Writes {
    whole,
    // Each write larger than the header's eight bytes moves only half; a kill cannot split
    // those eight, one small write inside the first block.
    halved,
    // Each call is first interrupted by a signal.
    interrupted,
};

std::ostream& operator<<(std::ostream& out, Writes writes) {
    constexpr const char* names[] = {"whole writes", "halved writes", "interrupted calls"};
    return out << names[static_cast<int>(writes)];
}

// The calls an update makes, forwarded to the system and recorded, until the script stops
// them or fails one with EIO.
class ScriptedCalls {
  public:
    explicit ScriptedCalls(Writes writes = Writes::whole) : writes_(writes) {}

    std::size_t stopAfter = SIZE_MAX;
    std::size_t failAt = SIZE_MAX;
    std::vector<Call> calls;

    WadWriteCalls hooks() {
        return {[this](int fd, const void* bytes, std::size_t count, off_t offset) -> ssize_t {
                    if (std::optional<int> early = beginCall()) return *early;
                    if (writes_ == Writes::halved && count > 8) count /= 2;
                    ssize_t written = ::pwrite(fd, bytes, count, offset);
                    if (written > 0) {
                        calls.push_back({false, offset,
                                         std::string(static_cast<const char*>(bytes),
                                                     static_cast<std::size_t>(written))});
                    }
                    return written;
                },
                [this](int fd) {
                    if (std::optional<int> early = beginCall()) return *early;
                    calls.push_back({true, 0, {}});
                    return ::fsync(fd);
                }};
    }

  private:
    // -1 with errno set for a call that fails or is interrupted; throws for one that a kill
    // prevents.
    std::optional<int> beginCall() {
        if (made_ == stopAfter) throw Stopped{};
        if (writes_ == Writes::interrupted && !interrupted_) {
            interrupted_ = true;
            errno = EINTR;
            return -1;
        }
        interrupted_ = false;
        if (made_++ == failAt) {
            errno = EIO;
            return -1;
        }
        return std::nullopt;
    }

    Writes writes_;
    std::size_t made_ = 0;
    bool interrupted_ = false;
};

WadBuilder sampleWad() {
    WadBuilder builder("IWAD");
    builder.lump("PLAYPAL", std::string(768, '\x01'))
        .marker("F_START")
        .lump("FLOOR1", std::string(4096, '\x05'))
        .marker("F_END")
        .lump("TITLEPIC", std::string(2000, 't'))
        .alias("TWIN", 4);
    return builder;
}

struct Operation {
    const char* what;
    std::function<void(WadFile&)> apply;
};

std::ostream& operator<<(std::ostream& out, const Operation& operation) {
    return out << operation.what;
}

const Operation operations[] = {
    {"replace", [](WadFile& wad) { wad.replace(4, std::vector<std::uint8_t>(3000, 'T')); }},
    {"insert a flat",
     [](WadFile& wad) {
         wad.insert(wad.namespaceEnd(WadNamespace::flats).value(), "FLOOR2",
                    std::vector<std::uint8_t>(4096, 6));
     }},
    {"insert last", [](WadFile& wad) { wad.insert(6, "NEW", toBytes("new lump")); }},
    {"insert inside new markers",
     [](WadFile& wad) {
         wad.insert(6, "TROOA1", toBytes("sprite"), MarkerPair{"SS_START", "S_END"});
     }},
    {"erase", [](WadFile& wad) { wad.erase(4); }},
    {"a staged batch",
     [](WadFile& wad) {
         wad.stageUpdates();
         wad.replace(4, std::vector<std::uint8_t>(3000, 'T'));
         wad.insert(wad.namespaceEnd(WadNamespace::flats).value(), "FLOOR2",
                    std::vector<std::uint8_t>(4096, 6));
         wad.insert(wad.entries().size(), "TROOA1", toBytes("sprite"),
                    MarkerPair{"SS_START", "S_END"});
         wad.insert(wad.namespaceEnd(WadNamespace::sprites).value(), "TROOB1", toBytes("next"));
         wad.erase(wad.find("TWIN").value());
         wad.commitStaged();
     }},
};

struct Outcome {
    WadSnapshot before;
    WadSnapshot after;
    std::vector<Call> calls;  // of the whole update
    std::string original;     // the file's bytes before it
};

// The update run through to its end once, to know the new WAD and every call it makes.
Outcome fullRun(const TempTree& tree, const Operation& operation) {
    Outcome outcome;
    std::string path = sampleWad().write(tree.file("FULL.WAD"));
    outcome.original = test::readWhole(path);
    outcome.before = snapshotOf(path);
    ScriptedCalls script;
    {
        WadFile wad = WadFile::open(path, true, script.hooks());
        operation.apply(wad);
    }
    outcome.after = snapshotOf(path);
    outcome.calls = script.calls;
    EXPECT_NE(outcome.before, outcome.after);
    return outcome;
}

bool writesTheHeader(const Call& call) {
    return !call.isSync && call.offset < 12;
}

// Which WAD the file reads as; a damaged one fails the test.
std::string classify(const std::string& path, const Outcome& outcome) {
    WadSnapshot now;
    try {
        now = snapshotOf(path);
    } catch (const FormatError& error) {
        ADD_FAILURE() << "damaged: " << error.what();
        return "damaged";
    }
    if (now == outcome.before) return "old";
    if (now == outcome.after) return "new";
    ADD_FAILURE() << "neither WAD: " << now;
    return "neither";
}

class StoppedUpdates : public ::testing::TestWithParam<std::tuple<Operation, Writes>> {};

TEST_P(StoppedUpdates, LeaveTheOldWadUntilTheHeaderIsWritten) {
    auto [operation, writes] = GetParam();
    TempTree tree;
    Outcome outcome = fullRun(tree, operation);
    std::string path = tree.file("DOOM.WAD");
    for (std::size_t stop = 0;; ++stop) {
        SCOPED_TRACE("stopped after call " + std::to_string(stop));
        sampleWad().write(path);
        ScriptedCalls script(writes);
        script.stopAfter = stop;
        bool finished = true;
        try {
            WadFile wad = WadFile::open(path, true, script.hooks());
            operation.apply(wad);
        } catch (const Stopped&) {
            finished = false;
        }
        bool switched = std::any_of(script.calls.begin(), script.calls.end(), writesTheHeader);
        EXPECT_EQ(classify(path, outcome), switched ? "new" : "old");
        if (finished) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StoppedUpdates,
                         ::testing::Combine(::testing::ValuesIn(operations),
                                            ::testing::Values(Writes::whole, Writes::halved,
                                                              Writes::interrupted)));

class FailedUpdates : public ::testing::TestWithParam<Operation> {};

// A failing call ends the update with an error; until the header is switched the same WadFile
// can try again, and the failed attempt's bytes do not stay in the file.
TEST_P(FailedUpdates, EndWithAnErrorAndTheOldWadOrTheNew) {
    const Operation& operation = GetParam();
    TempTree tree;
    Outcome outcome = fullRun(tree, operation);
    auto header = std::find_if(outcome.calls.begin(), outcome.calls.end(), writesTheHeader);
    ASSERT_NE(header, outcome.calls.end());
    auto headerCall = static_cast<std::size_t>(header - outcome.calls.begin());
    std::string path = tree.file("DOOM.WAD");
    for (std::size_t fail = 0; fail < outcome.calls.size(); ++fail) {
        SCOPED_TRACE("failed call " + std::to_string(fail));
        sampleWad().write(path);
        ScriptedCalls script;
        script.failAt = fail;
        WadFile wad = WadFile::open(path, true, script.hooks());
        EXPECT_THROW(operation.apply(wad), std::system_error);
        EXPECT_EQ(classify(path, outcome), fail <= headerCall ? "old" : "new");
        if (fail < headerCall) {
            operation.apply(wad);
            EXPECT_EQ(classify(path, outcome), "new");
            EXPECT_EQ(test::readWhole(path), test::readWhole(tree.file("FULL.WAD")));
        } else if (fail == headerCall) {
            EXPECT_THROW(operation.apply(wad), std::logic_error);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FailedUpdates, ::testing::ValuesIn(operations));

// Writes since the last sync may reach the disk or not before a power cut: every stopping
// point of a full update, with every subset of its unsynced writes kept.
TEST(PowerCut, KeepsTheOldWadOrTheNew) {
    TempTree tree;
    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.what);
        Outcome outcome = fullRun(tree, operation);
        std::string path = tree.file("CUT.WAD");
        std::vector<Call> durable;
        std::vector<Call> pending;
        for (std::size_t stop = 0; stop <= outcome.calls.size(); ++stop) {
            for (unsigned kept = 0; kept < 1u << pending.size(); ++kept) {
                std::string image = outcome.original;
                std::vector<Call> written = durable;
                for (std::size_t i = 0; i < pending.size(); ++i) {
                    if (kept & (1u << i)) written.push_back(pending[i]);
                }
                for (const Call& call : written) {
                    auto offset = static_cast<std::size_t>(call.offset);
                    if (image.size() < offset + call.bytes.size()) {
                        image.resize(offset + call.bytes.size(), '\0');
                    }
                    image.replace(offset, call.bytes.size(), call.bytes);
                }
                tree.writeFile("CUT.WAD", image);
                SCOPED_TRACE("cut after call " + std::to_string(stop) + ", kept writes " +
                             std::to_string(kept));
                std::string found = classify(path, outcome);
                // Once the update has returned, it must survive the cut.
                if (stop == outcome.calls.size()) {
                    EXPECT_EQ(found, "new");
                }
            }
            if (stop == outcome.calls.size()) break;
            const Call& call = outcome.calls[stop];
            if (call.isSync) {
                durable.insert(durable.end(), pending.begin(), pending.end());
                pending.clear();
            } else {
                pending.push_back(call);
            }
        }
    }
}

// Every call a rewrite makes, each of them able to end the process as SIGKILL does: no
// destructor runs, nothing is cleaned up on the way out.
WadWriteCalls killingBefore(std::size_t call, std::size_t& made) {
    auto step = [call, &made] {
        if (made++ == call) ::raise(SIGKILL);
    };
    WadWriteCalls calls = systemWriteCalls();
    calls.pwrite = [step](int fd, const void* bytes, std::size_t count, off_t offset) {
        step();
        return ::pwrite(fd, bytes, count, offset);
    };
    calls.fsync = [step](int fd) {
        step();
        return ::fsync(fd);
    };
    calls.linkUnnamed = [step](int fd, int directory, const char* name) {
        step();
        return systemLinkUnnamed(fd, directory, name);
    };
    calls.rename = [step](const char* from, const char* to) {
        step();
        return systemRename(from, to);
    };
    return calls;
}

// A rewrite killed before any one of its calls leaves the old WAD or the new one, and at most
// a leftover that the next open for update removes; an open for reading leaves it alone.
TEST(KilledRewrite, LeavesOneWadWholeAndNothingTheNextOpenKeeps) {
    TempTree tree;
    std::string path = tree.file("DOOM.WAD");
    std::string original = sampleWad().bytes() + std::string(900, '\xDD');
    tree.writeFile("DOOM.WAD", original);
    Outcome outcome;
    outcome.before = snapshotOf(path);
    std::size_t total = 0;
    compactWad(path, killingBefore(SIZE_MAX, total));
    outcome.after = snapshotOf(path);

    bool leftoverSeen = false;
    for (std::size_t call = 0; call < total; ++call) {
        SCOPED_TRACE("killed before call " + std::to_string(call));
        tree.writeFile("DOOM.WAD", original);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::size_t made = 0;
            try {
                compactWad(path, killingBefore(call, made));
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed";
        const std::set<std::string> left = tree.fileNames();
        if (left.size() > 1) leftoverSeen = true;
        classify(path, outcome);  // opens the WAD for reading
        EXPECT_EQ(tree.fileNames(), left);
        WadFile::open(path, true);
        EXPECT_EQ(tree.fileNames(), std::set<std::string>{"DOOM.WAD"});
    }
    EXPECT_TRUE(leftoverSeen) << "no kill came between naming the new file and the rename";
}

}  // namespace
}  // namespace doomtools::dmgraph
