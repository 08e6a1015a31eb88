#include "tests/support/vterm_screen.hpp"

#include <vterm.h>

#include <string>

#include "base/utf8.hpp"

namespace doomtools::picbatch::test {
namespace {

int colourOf(const VTermColor& colour, bool isBackground) {
    if (isBackground ? VTERM_COLOR_IS_DEFAULT_BG(&colour) : VTERM_COLOR_IS_DEFAULT_FG(&colour))
        return VtermScreen::defaultColour;
    if (!VTERM_COLOR_IS_INDEXED(&colour)) return -2;  // an RGB colour: nothing the writer sends
    return colour.indexed.idx;
}

VtermScreen::Colour paintOf(const VTermColor& colour, bool isBackground) {
    VtermScreen::Colour painted;
    if (isBackground ? VTERM_COLOR_IS_DEFAULT_BG(&colour) : VTERM_COLOR_IS_DEFAULT_FG(&colour))
        return painted;
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
        painted.kind = VtermScreen::Colour::Kind::indexed;
        painted.index = colour.indexed.idx;
    } else {
        painted.kind = VtermScreen::Colour::Kind::rgb;
        painted.red = colour.rgb.red;
        painted.green = colour.rgb.green;
        painted.blue = colour.rgb.blue;
    }
    return painted;
}

int onTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto& seen = *static_cast<VtermScreen::Seen*>(user);
    switch (prop) {
        case VTERM_PROP_CURSORVISIBLE:
            seen.cursorVisible = value->boolean != 0;
            break;
        case VTERM_PROP_CURSORBLINK:
            seen.cursorBlink = value->boolean != 0;
            break;
        case VTERM_PROP_CURSORSHAPE:
            seen.cursorShape = value->number;
            break;
        case VTERM_PROP_ALTSCREEN:
            seen.alternateScreen = value->boolean != 0;
            break;
        default:
            break;
    }
    return 1;
}

int onBell(void* user) {
    ++static_cast<VtermScreen::Seen*>(user)->bells;
    return 1;
}

const VTermScreenCallbacks callbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = onTermProp,
    .bell = onBell,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

}  // namespace

VtermScreen::VtermScreen(int rows, int columns)
    : rows_(rows),
      columns_(columns),
      vterm_(vterm_new(rows, columns)),
      screen_(vterm_obtain_screen(vterm_)) {
    vterm_set_utf8(vterm_, 1);
    vterm_screen_set_callbacks(screen_, &callbacks, &seen_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() {
    vterm_free(vterm_);
}

void VtermScreen::feed(std::string_view bytes) {
    vterm_input_write(vterm_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

void VtermScreen::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vterm_, rows, columns);
}

VtermScreen::ShownCell VtermScreen::cell(int row, int column) const {
    VTermScreenCell shown{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &shown);
    return ShownCell{shown.chars[0], colourOf(shown.fg, false), colourOf(shown.bg, true),
                     shown.attrs.blink != 0};
}

VtermScreen::PaintedCell VtermScreen::paintedCell(int row, int column) const {
    VTermScreenCell shown{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &shown);
    return PaintedCell{shown.chars[0], paintOf(shown.fg, false), paintOf(shown.bg, true)};
}

std::string VtermScreen::rowText(int row) const {
    std::string text;
    for (int column = 1; column <= columns_; ++column) {
        VTermScreenCell shown{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &shown);
        if (shown.chars[0] == 0) text += ' ';
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && shown.chars[i] != 0; ++i)
            appendUtf8(text, static_cast<char32_t>(shown.chars[i]));
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

int VtermScreen::cursorRow() const {
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.row + 1;
}

int VtermScreen::cursorColumn() const {
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.col + 1;
}

}  // namespace doomtools::picbatch::test
