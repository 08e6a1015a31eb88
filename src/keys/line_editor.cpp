#include "keys/line_editor.hpp"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

#include "base/scan_item.hpp"
#include "keys/line_edit_keys.hpp"

namespace doomtools::picbatch {
namespace {

constexpr std::size_t maxLineLength = 255;
constexpr std::size_t typeAheadGroup = 16;
constexpr int tabWidth = 8;

bool isWordCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// One line being typed. The text is always shown in full from the start place; the start
// place is counted over the whole screen (row 1, column 1 is 0) so that a text spanning rows
// maps to cells by simple addition, and it moves up a row whenever the echo scrolls.
class LineEditor {
  public:
    LineEditor(Console& console, LineKeys& keys) : console_(console), keys_(keys) {}

    Text run() {
        // Row 25 does not scroll with the line, so a line never starts there.
        if (console_.row() > windowBottom) console_.newLineWithoutPrinterEcho();
        // A pending wrap counts as the first cell of the next row, where the cursor goes now.
        start_ = (console_.row() - 1) * screenColumns + console_.column() - 1;
        moveTo(0);
        showCursor();
        for (;;) {
            const Key key = nextKey();
            LineEdit edit = lineEditFor(key);
            if (edit == LineEdit::accept) return accept();
            if (edit == LineEdit::breakLine) breakLine();
            if (edit == LineEdit::store) {
                storeGroup(key.keyString());
            } else {
                apply(edit);
            }
            showCursor();
        }
    }

  private:
    Key nextKey() {
        if (pending_) return *std::exchange(pending_, std::nullopt);
        return keys_.waitKey();
    }

    // Keys typed ahead are stored together and shown with one redraw.
    void storeGroup(Text group) {
        while (group.size() < typeAheadGroup) {
            std::optional<Key> more = keys_.takeWaitingKey();
            if (!more) break;
            if (lineEditFor(*more) != LineEdit::store) {
                pending_ = more;
                break;
            }
            group += more->keyString();
        }
        store(group);
    }

    void apply(LineEdit edit) {
        switch (edit) {
            case LineEdit::eraseLine: {
                std::size_t shown = text_.size();
                text_.clear();
                index_ = 0;
                redraw(0, shown);
                break;
            }
            case LineEdit::left:
                if (index_ > 0) --index_;
                break;
            case LineEdit::right:
                insert_ = false;
                if (index_ == text_.size()) {
                    store(" ");
                } else {
                    ++index_;
                }
                break;
            case LineEdit::home:
                index_ = 0;
                break;
            case LineEdit::end:
                index_ = text_.size();
                break;
            case LineEdit::eraseToEnd: {
                std::size_t shown = text_.size();
                text_.resize(index_);
                redraw(index_, shown);
                break;
            }
            case LineEdit::wordLeft:
                while (index_ > 0 && !isWordCharacter(text_[index_ - 1])) --index_;
                while (index_ > 0 && isWordCharacter(text_[index_ - 1])) --index_;
                break;
            case LineEdit::wordRight:
                while (index_ < text_.size() && isWordCharacter(text_[index_])) ++index_;
                while (index_ < text_.size() && !isWordCharacter(text_[index_])) ++index_;
                break;
            case LineEdit::backspace:
                if (index_ > 0) --index_;
                deleteAtIndex();
                break;
            case LineEdit::deleteHere:
                deleteAtIndex();
                break;
            case LineEdit::tab:
                store(Text(static_cast<std::size_t>(tabWidth - index_ % tabWidth), ' '));
                break;
            case LineEdit::toggleInsert:
                insert_ = !insert_;
                break;
            case LineEdit::toggleKeyLine:
                console_.toggleKeyLine();
                break;
            case LineEdit::refuse:
                console_.beep();
                break;
            case LineEdit::store:
            case LineEdit::accept:
            case LineEdit::breakLine:
            case LineEdit::nothing:
            case LineEdit::ignore:
                break;
        }
        if (switchesInsertOff(edit)) insert_ = false;
        moveTo(index_);
    }

    static bool switchesInsertOff(LineEdit edit) {
        switch (edit) {
            case LineEdit::eraseLine:
            case LineEdit::left:
            case LineEdit::right:
            case LineEdit::home:
            case LineEdit::end:
            case LineEdit::eraseToEnd:
            case LineEdit::wordLeft:
            case LineEdit::wordRight:
            case LineEdit::nothing:
                return true;
            default:
                return false;
        }
    }

    void store(std::string_view characters) {
        std::size_t length = text_.size();
        std::size_t grown =
            insert_ ? length + characters.size() : std::max(length, index_ + characters.size());
        if (grown > maxLineLength) {
            console_.beep();
            return;
        }
        std::size_t from = index_;
        if (insert_) {
            text_.insert(index_, characters);
        } else {
            text_.replace(index_, std::min(characters.size(), length - index_), characters);
        }
        index_ += characters.size();
        // Overwriting changes only the stored cells; inserting moves the rest of the line.
        redraw(from, insert_ ? text_.size() : index_);
    }

    void deleteAtIndex() {
        if (index_ >= text_.size()) return;
        std::size_t shown = text_.size();
        text_.erase(index_, 1);
        redraw(index_, shown);
    }

    // The break is taken with the whole line shown and the cursor after it.
    void breakLine() {
        index_ = text_.size();
        moveTo(index_);
        keys_.breakProgram();
    }

    Text accept() {
        // The whole text is on the screen already, so the print position just stays where
        // the cursor stood.
        console_.setCursor(false, CursorShape::underline);
        console_.echoToPrinter(text_);
        return std::move(text_);
    }

    // Shows positions from..to-1: the text, or blanks past its end (erased characters).
    void redraw(std::size_t from, std::size_t to) {
        moveTo(from);
        for (std::size_t at = from; at < to; ++at) {
            // The glyph about to be written will scroll the window, and the line with it.
            if (console_.column() > screenColumns && console_.row() == windowBottom) {
                start_ -= screenColumns;
            }
            console_.writeGlyph(at < text_.size() ? static_cast<std::uint8_t>(text_[at]) : ' ');
        }
        moveTo(index_);
    }

    // The print position on the cell of a text position; a position just below the window
    // (after a text that ends in column 80 of row 24) scrolls the window first.
    void moveTo(std::size_t index) {
        int place = start_ + static_cast<int>(index);
        while (place / screenColumns >= windowBottom) {
            console_.positionCursor(windowBottom, 1);
            console_.newLineWithoutPrinterEcho();
            start_ -= screenColumns;
            place -= screenColumns;
        }
        console_.positionCursor(place / screenColumns + 1, place % screenColumns + 1);
    }

    void showCursor() {
        console_.setCursor(true, insert_ ? CursorShape::halfBlock : CursorShape::underline);
    }

    Console& console_;
    LineKeys& keys_;
    Text text_;
    std::size_t index_ = 0;
    bool insert_ = false;
    int start_ = 0;
    std::optional<Key> pending_;
};

}  // namespace

Text readLine(Console& console, LineKeys& keys) {
    return LineEditor(console, keys).run();
}

Text inputItem(Console& console, LineKeys& keys, std::string_view prompt, InputOptions options) {
    for (;;) {
        console.writeRaw(prompt);
        if (options.addQuestionMark) console.writeRaw("? ");
        Text line = readLine(console, keys);
        if (!options.keepCursorOnLine) console.endLine();
        try {
            ScannedItem item = scanItem(line);
            if (!item.follower) return std::move(item.value);
        } catch (const std::bad_alloc&) {
            // A typed answer never raises a run-time error; it is simply asked again.
            console.endLine();
            console.write("Out of string space");
        }
        console.endLine();
        console.writeLine("Redo from start");
    }
}

}  // namespace doomtools::picbatch
