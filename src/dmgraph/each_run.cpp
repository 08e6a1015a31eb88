#include "dmgraph/each_run.hpp"

#include <exception>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "dmgraph/each_list.hpp"
#include "dmgraph/extract.hpp"
#include "dmgraph/file_failure.hpp"
#include "dmgraph/in_order_pool.hpp"
#include "dmgraph/insert.hpp"
#include "dmgraph/progress_line.hpp"
#include "dmgraph/shown_name.hpp"
#include "dmgraph/wad_location.hpp"
#include "dosfs/host_file_path.hpp"

namespace doomtools::dmgraph {
namespace {

// Items begun and not yet taken up, per thread: enough that no thread waits for the one
// finishing in order, few enough that the pictures in hand stay a handful.
constexpr std::size_t windowPerThread = 4;

// NAME.GIF, as picbatch names an entry's file.
std::string fileNameOf(const Command& batch, const std::string& entry) {
    return entry + "." + std::string(extensionOf(batch.format));
}

// The single run's command for one entry: NAME -e DIR/NAME.EXT or NAME -s DIR/NAME.EXT, with
// DIR's own separator (a slash unless it uses backslashes only), as picbatch builds
// DIR\NAME.GIF.
Command entryCommand(const Command& batch, const std::string& entry) {
    Command command;
    command.action = batch.action == Action::eachExtract ? Action::extract : Action::insert;
    command.lumpName = entry;
    command.format = batch.format;
    command.blackBackground = batch.blackBackground;
    std::string path = batch.directory;
    const bool backslashes =
        path.find('\\') != std::string::npos && path.find('/') == std::string::npos;
    if (path.back() != '/' && path.back() != '\\') path += backslashes ? '\\' : '/';
    command.picturePath = path + fileNameOf(batch, entry);
    // What a single run refuses as its command line, an entry fails with.
    if (entry.empty()) throw FileFailure(listNameShown(batch.listPath), "the lump name is empty");
    if (std::optional<std::string> problem = unnameableBecause(entry)) {
        throw FileFailure(listNameShown(batch.listPath), "lump name " + entry + " " + *problem);
    }
    return command;
}

// A failed entry's line begins with its name, or its place in the list when it has none.
std::string entryLabel(const std::vector<std::string>& entries, std::size_t index) {
    return entries[index].empty() ? "entry " + std::to_string(index + 1) : entries[index];
}

unsigned threadsFor(const Command& command) {
    return command.jobs != 0 ? command.jobs : defaultThreadCount();
}

// The entries, refused when there are none, as a list of no entries would do nothing.
std::vector<std::string> entriesOf(const Command& command) {
    std::vector<std::string> entries = readListEntries(command.listPath);
    if (entries.empty()) {
        throw FileFailure(listNameShown(command.listPath), "names no entry");
    }
    return entries;
}

// Counts and tells the entries as they are taken up, in the list's order.
class BatchTally {
  public:
    BatchTally(std::ostream& err, bool progressShown, const std::vector<std::string>& entries)
        : err_(err), entries_(entries), progress_(err, progressShown, entries.size()) {}

    void taken(std::size_t index, const std::optional<std::string>& failure) {
        if (failure) {
            progress_.clear();
            tell(err_, entryLabel(entries_, index) + ": " + *failure);
            ++failed_;
        }
        progress_.advance();
    }
    std::size_t failed() const { return failed_; }
    std::size_t succeeded() const { return entries_.size() - failed_; }
    void clearProgress() { progress_.clear(); }
    void summarise(std::size_t done, const char* verb, std::string_view after = {}) {
        progress_.clear();
        err_ << withThousands(done) << ' ' << verb << ", " << withThousands(failed_) << " failed"
             << after << '\n'
             << std::flush;
    }

  private:
    std::ostream& err_;
    const std::vector<std::string>& entries_;
    ProgressLine progress_;
    std::size_t failed_ = 0;
};

int extractEach(const Command& command, WadVariables variables, std::ostream& err,
                bool progressShown) {
    const std::vector<std::string> entries = entriesOf(command);
    WadLocation wad = locateWad(variables.wad);
    ReferenceIwad reference(variables.iwad, wad);
    WadFile file = aboutFile(wad.name, [&] { return WadFile::open(wad.hostPath, false); });
    const Palette palette = extractionPalette(command, file, wad, reference);
    // Found in the list's order before any is written, so that each entry's file is the one
    // a run of the entries one after the other would write.
    DirectoryFiles directory =
        aboutFile(command.directory, [&] { return DirectoryFiles(command.directory); });
    std::vector<std::optional<std::string>> targets;
    targets.reserve(entries.size());
    for (const std::string& entry : entries) {
        try {
            targets.push_back(directory.hostPathOf(fileNameOf(command, entry)));
        } catch (const PathError&) {
            // Told by the entry's own lookup, with the path it was for.
            targets.emplace_back();
        }
    }

    const unsigned threads = threadsFor(command);
    const std::size_t window = windowPerThread * threads;
    std::vector<std::optional<std::string>> failures(window);
    BatchTally tally(err, progressShown, entries);
    runInOrder(
        entries.size(), threads, window,
        [&](std::size_t index) {
            std::optional<std::string>& failure = failures[index % window];
            failure.reset();
            try {
                Command single = entryCommand(command, entries[index]);
                const std::string& path = single.picturePath;
                const std::string target = targets[index].has_value()
                                               ? *targets[index]
                                               : aboutFile(path, [&] { return hostPathFor(path); });
                extractFrom(single, wad, file, palette, target);
            } catch (...) {
                failure = problemOf(std::current_exception());
            }
        },
        [&](std::size_t index) { tally.taken(index, failures[index % window]); });
    tally.summarise(tally.succeeded(), "extracted");
    return tally.failed() == 0 ? exitSuccess : exitFailure;
}

// An entry's picture file, read and in the WAD's colours on a thread of its own.
struct ReadPicture {
    std::optional<Command> command;
    PictureFile read;
    IndexedPicture picture;
    std::optional<std::string> failure;
};

int insertEach(const Command& command, WadVariables variables, std::ostream& out, std::ostream& err,
               bool progressShown) {
    const std::vector<std::string> entries = entriesOf(command);
    WadLocation wad = locateWad(variables.wad);
    ReferenceIwad reference(variables.iwad, wad);
    WadFile file = openWadForInsert(wad);
    const Palette palette = playPalette(file, wad, reference);
    file.stageUpdates();

    const unsigned threads = threadsFor(command);
    const std::size_t window = windowPerThread * threads;
    std::vector<ReadPicture> pictures(window);
    InsertReport told;
    BatchTally tally(err, progressShown, entries);
    runInOrder(
        entries.size(), threads, window,
        [&](std::size_t index) {
            ReadPicture& slot = pictures[index % window];
            slot = ReadPicture{};
            try {
                slot.command = entryCommand(command, entries[index]);
                slot.read = readPictureFile(*slot.command);
                slot.picture = inPalette(*slot.command, slot.read, palette);
            } catch (...) {
                slot.failure = problemOf(std::current_exception());
            }
        },
        [&](std::size_t index) {
            ReadPicture& slot = pictures[index % window];
            // In the list's order, one after the other: each entry sees the WAD as the ones
            // before it left it, as successive single inserts would.
            if (!slot.failure) {
                try {
                    InsertReport report = insertInto(*slot.command, wad, file, reference, palette,
                                                     slot.read, std::move(slot.picture));
                    told.warnings.insert(told.warnings.end(), report.warnings.begin(),
                                         report.warnings.end());
                    told.notes.insert(told.notes.end(), report.notes.begin(), report.notes.end());
                } catch (...) {
                    slot.failure = problemOf(std::current_exception());
                }
            }
            tally.taken(index, slot.failure);
            slot = ReadPicture{};
        });

    if (tally.failed() > 0 && command.allOrNothing) {
        tally.summarise(0, "inserted", "; the WAD is unchanged (--all-or-nothing)");
        return exitFailure;
    }
    try {
        aboutFile(wad.name, [&] { file.commitStaged(); });
    } catch (...) {
        tally.clearProgress();
        tell(err, problemOf(std::current_exception()));
        tally.summarise(0, "inserted", "; the WAD is unchanged");
        return exitFailure;
    }
    if (std::optional<std::string> warning = compactionWarning(wad, file)) {
        told.warnings.push_back(*warning);
    }
    // As a single insert tells them: only once the WAD is updated.
    tally.clearProgress();
    tellReport(told, out, err);
    tally.summarise(tally.succeeded(), "inserted");
    if (!out) {
        tell(err, "cannot write to standard output");
        return exitFailure;
    }
    return tally.failed() == 0 ? exitSuccess : exitFailure;
}

}  // namespace

int runEach(const Command& command, WadVariables variables, std::ostream& out, std::ostream& err,
            bool progressShown) {
    if (command.action == Action::eachInsert) {
        return insertEach(command, variables, out, err, progressShown);
    }
    return extractEach(command, variables, err, progressShown);
}

}  // namespace doomtools::dmgraph
