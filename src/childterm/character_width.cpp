#include "childterm/character_width.hpp"

#include <locale.h>
#include <wchar.h>

namespace doomtools::picbatch {
namespace {

// The program's own locale may not be a UTF-8 one; the built-in C.UTF-8 always has the
// tables. Without it only Latin-1 letters and signs are known to take one column.
locale_t utf8Locale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return locale;
}

}  // namespace

int characterWidth(char32_t character) {
    locale_t locale = utf8Locale();
    if (locale == locale_t{}) return character >= 0xA0 && character < 0x300 ? 1 : -1;
    locale_t previous = uselocale(locale);
    int width = wcwidth(static_cast<wchar_t>(character));
    uselocale(previous);
    return width;
}

}  // namespace doomtools::picbatch
