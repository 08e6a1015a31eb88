#include "childterm/child_screen.hpp"

#include <vterm.h>

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/cp437.hpp"
#include "childterm/child_output_filter.hpp"
#include "childterm/pen_colours.hpp"

namespace doomtools::picbatch {

struct ChildScreen::Bridge {
    Bridge(Console& target, std::function<void(std::string_view)> answerTo)
        : console(target), answer(std::move(answerTo)) {}
    ~Bridge() {
        if (terminal != nullptr) vterm_free(terminal);
    }

    Console& console;
    std::function<void(std::string_view)> answer;
    VTerm* terminal = nullptr;
    VTermState* state = nullptr;
    PenColours pen;
    // The library trusts its input: the child's output reaches it only through this.
    ChildOutputFilter filter;
    // Off while the terminal is being set up: nothing then reaches the console. While the
    // final cursor is probed only the probe's characters are kept away from it.
    bool drawing = false;
    bool probing = false;
    std::optional<VTermPos> probedGlyph;
    std::optional<ScreenPlace> finalPlace;

    void feed(std::string_view bytes) { vterm_input_write(terminal, bytes.data(), bytes.size()); }

    // The library reports rectangles inside its 80 x 25 grid; the cells are read and written
    // only there whatever it reports.
    static VTermRect clipped(VTermRect rect) {
        rect.start_row = std::clamp(rect.start_row, 0, screenRows);
        rect.end_row = std::clamp(rect.end_row, rect.start_row, screenRows);
        rect.start_col = std::clamp(rect.start_col, 0, screenColumns);
        rect.end_col = std::clamp(rect.end_col, rect.start_col, screenColumns);
        return rect;
    }

    void fill(VTermRect rect, Cell cell) {
        rect = clipped(rect);
        for (int row = rect.start_row; row < rect.end_row; ++row) {
            for (int column = rect.start_col; column < rect.end_col; ++column) {
                console.putCell(row + 1, column + 1, cell);
            }
        }
    }

    static Bridge& of(void* user) { return *static_cast<Bridge*>(user); }

    static int putGlyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
        Bridge& self = of(user);
        if (!self.drawing) {
            if (self.probing && !self.probedGlyph) self.probedGlyph = pos;
            return 1;
        }
        std::uint8_t code = unicodeToCp437(info->chars[0]).value_or(std::uint8_t{'?'});
        std::uint8_t attribute = self.pen.attribute();
        self.console.putCell(pos.row + 1, pos.col + 1, {code, attribute});
        // A wide character takes two cells; the PC has one glyph for it at most.
        for (int extra = 1; extra < info->width && pos.col + extra < screenColumns; ++extra) {
            self.console.putCell(pos.row + 1, pos.col + extra + 1, {' ', attribute});
        }
        return 1;
    }

    static int moveCursor(VTermPos, VTermPos, int, void*) { return 1; }

    bool movesCells() const { return drawing || probing; }

    static int scrollRect(VTermRect rect, int downward, int rightward, void* user) {
        Bridge& self = of(user);
        if (!self.movesCells()) return 1;
        if (rightward != 0 || rect.start_col != 0 || rect.end_col != screenColumns) {
            return 0;  // the terminal moves and erases the rectangle itself
        }
        self.console.scrollRows(rect.start_row + 1, rect.end_row, downward,
                                self.pen.blankAttribute());
        return 1;
    }

    static int moveRect(VTermRect dest, VTermRect src, void* user) {
        Bridge& self = of(user);
        if (!self.movesCells()) return 1;
        dest = clipped(dest);
        src = clipped(src);
        if (dest.end_row - dest.start_row != src.end_row - src.start_row ||
            dest.end_col - dest.start_col != src.end_col - src.start_col) {
            return 1;
        }
        std::vector<Cell> moved;
        moved.reserve(static_cast<std::size_t>((src.end_row - src.start_row) *
                                               (src.end_col - src.start_col)));
        for (int row = src.start_row; row < src.end_row; ++row) {
            for (int column = src.start_col; column < src.end_col; ++column) {
                moved.push_back(self.console.cell(row + 1, column + 1));
            }
        }
        auto next = moved.begin();
        for (int row = dest.start_row; row < dest.end_row; ++row) {
            for (int column = dest.start_col; column < dest.end_col; ++column) {
                self.console.putCell(row + 1, column + 1, *next++);
            }
        }
        return 1;
    }

    static int erase(VTermRect rect, int, void* user) {
        Bridge& self = of(user);
        if (self.movesCells()) self.fill(rect, {' ', self.pen.blankAttribute()});
        return 1;
    }

    static int initPen(void*) { return 1; }

    static int setPenAttr(VTermAttr attribute, VTermValue* value, void* user) {
        Bridge& self = of(user);
        self.pen.set(attribute, *value, self.state);
        return 1;
    }

    static int setTermProp(VTermProp property, VTermValue* value, void* user) {
        Bridge& self = of(user);
        switch (property) {
            case VTERM_PROP_ALTSCREEN:
                return 0;  // no second screen: a child that asks for one draws on this one
            case VTERM_PROP_CURSORVISIBLE:
                if (self.drawing)
                    self.console.setCursor(value->boolean != 0, CursorShape::underline);
                return 1;
            default:
                return 1;
        }
    }

    static int bell(void* user) {
        Bridge& self = of(user);
        if (self.drawing) self.console.beep();
        return 1;
    }

    static int setLineInfo(int, const VTermLineInfo*, const VTermLineInfo*, void*) { return 1; }

    static void output(const char* bytes, std::size_t length, void* user) {
        Bridge& self = of(user);
        if (self.answer) self.answer(std::string_view(bytes, length));
    }

    // Filled field by field: the callbacks this screen leaves unset (resize and whatever
    // later versions of the library add) stay null, whatever the structure's layout.
    static const VTermStateCallbacks& callbacks() {
        static const VTermStateCallbacks table = [] {
            VTermStateCallbacks set{};
            set.putglyph = &putGlyph;
            set.movecursor = &moveCursor;
            set.scrollrect = &scrollRect;
            set.moverect = &moveRect;
            set.erase = &erase;
            set.initpen = &initPen;
            set.setpenattr = &setPenAttr;
            set.settermprop = &setTermProp;
            set.bell = &bell;
            set.setlineinfo = &setLineInfo;
            return set;
        }();
        return table;
    }
};

namespace {

// Cancels any sequence the child left unfinished and insert mode, then one character: it
// lands under the cursor, or at the start of the next row when a wrap is pending.
constexpr std::string_view probe = "\x18\x1b[4lX";

}  // namespace

ChildScreen::ChildScreen(Console& console, std::function<void(std::string_view)> answer)
    : bridge_(std::make_unique<Bridge>(console, std::move(answer))) {
    Bridge& b = *bridge_;
    b.terminal = vterm_new(screenRows, screenColumns);
    if (b.terminal == nullptr) throw std::bad_alloc();
    vterm_set_utf8(b.terminal, 1);
    b.state = vterm_obtain_state(b.terminal);
    vterm_state_set_callbacks(b.state, &Bridge::callbacks(), &b);
    vterm_output_set_callback(b.terminal, &Bridge::output, &b);
    vterm_state_reset(b.state, 1);

    int row = console.row();
    int column = std::min(console.column(), screenColumns);
    b.feed("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
    if (console.column() > screenColumns) b.feed("X");  // writing column 80 leaves the wrap pending
    b.drawing = true;
}

ChildScreen::~ChildScreen() = default;

void ChildScreen::feed(std::string_view output) {
    if (!bridge_->finalPlace) bridge_->feed(bridge_->filter.filter(output));
}

ScreenPlace ChildScreen::cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(bridge_->state, &pos);
    return {pos.row + 1, pos.col + 1};
}

ScreenPlace ChildScreen::finalCursor() {
    Bridge& b = *bridge_;
    if (!b.finalPlace) {
        ScreenPlace place = cursor();
        b.filter.dropUnfinished();
        b.drawing = false;
        b.probing = true;
        b.feed(probe);
        b.probing = false;
        // A pending wrap is resolved as the next character would resolve it: the cursor goes
        // to the start of the next row, and the screen scrolls if that row is past the bottom.
        if (b.probedGlyph &&
            (b.probedGlyph->row + 1 != place.row || b.probedGlyph->col + 1 != place.column)) {
            place = {b.probedGlyph->row + 1, 1};
        }
        b.finalPlace = place;
    }
    return *b.finalPlace;
}

std::string ChildScreen::lastLine() const {
    return bridge_->filter.lastLine().text();
}

void writeLineAsChild(Console& console, std::string_view line) {
    console.setColours(PenColours::defaultForeground, PenColours::defaultBackground);
    console.writeLine(line);
}

}  // namespace doomtools::picbatch
