/*
 * Hands out the two fixed texts, the long help and the one-line version. Both are string literals,
 * so the returned views point at static storage: they stay valid until the program ends, and no
 * call allocates or fails. Each text ends in its own newline, so a caller can print it as it
 * stands. The help restates rules that are coded elsewhere, among them those of locateWad,
 * playPalette, findLumpNamed and colourModeFor. Nothing ties the wording to that code, so a change
 * to such a rule has to be repeated here by hand.
 */
#include "dmgraph/usage_text.hpp"

namespace doomtools::dmgraph {

std::string_view helpText() {
    return R"(Usage: dmgraph NAME -e PATH [-b]  write lump NAME to the picture file PATH
       dmgraph NAME -s PATH [--kind KIND]
                                  put the picture file PATH in as lump NAME
       dmgraph --new-wad FILE     write an empty PWAD to fill with inserts
       dmgraph --delete NAME      take lump NAME out of the WAD
       dmgraph --compact          rewrite the WAD without unused space
       dmgraph --list [PATTERN] [--kind KIND]
                                  write a batch list of the WAD's pictures
       dmgraph --each LIST -e DIR [-b] | -s DIR [--all-or-nothing]
               [--format ppm|gif|png] [-j N] [--quiet]
                                  every entry of a list, in one run
       dmgraph --show NAME|PATH [--offsets] [--colours 16|256|24bit]
                     [--scale N]  draw lump NAME or file PATH on the terminal
       dmgraph --help | --version

The WAD is the file that the environment variable DMGRAPH_WAD names, else
DOOM.WAD in the current directory. Lump names are looked up ignoring case; the
last lump of a name counts. The reference IWAD, the one the WAD is played
with, is the file DMGRAPH_IWAD names, else DOOM.WAD in the current directory
when that is not the WAD itself: a WAD without a PLAYPAL of its own, as a PWAD
of replacements should be, takes its palette, and a lump new to the WAD takes
the kind, place and offsets of its lump of that name.
KIND is sprite, flat, patch, graphic or screen (a raw screen), or the plural;
--list also takes pictures (sprites, patches and graphics).
Lists and file names write a lump name's \ as ^: a NAME no lump has is looked
up again with each ^ read as \, so VILE^1 finds the lump VILE\1.

PATH ends in .ppm, .gif or .png, in any case: PPM (P6 written; P6 and P3
read), GIF, or PNG (8-bit paletted written, with a picture's offsets in a grAb
chunk; every PNG read), as in dmgraph TROOA1 -e TROOA1.PNG. picbatch offers
PNG beside PPM and GIF when started with --png.
PATH and DMGRAPH_WAD may be DOS names, such as C:\DOOM\PICS\TITLEPIC.GIF
with C: the root of the disk, or host names; backslash and slash both
separate. Directories are found whatever their case, and so is an existing
file, which is replaced; a new file gets the name as given.

Extracting (-e): picture lumps, flats (64 x 64, between the flat markers) and
raw 320 x 200 screens, in the colours of the first palette in PLAYPAL.
Transparent pixels are cyan (0, 255, 255) in a PPM; in a GIF or PNG they take a
palette entry the picture does not use, made cyan and marked transparent. With
-b they are black instead. A WAD whose palette holds cyan is refused without
-b. The file is written whole or not at all.

Inserting (-s): cyan pixels, a GIF's transparent ones and a PNG's of alpha 0
become transparent; a PNG pixel of any other alpha but full is refused. Every
other colour takes the palette's colour nearest to it, at the lowest index of
that colour. An existing lump is replaced as what it is: a picture takes the
offsets of a PNG's grAb chunk, or keeps its own; a flat must be 64 x 64 and a
raw screen 320 x 200, both without transparent pixels. Where a pixel keeps the
colour the lump had there, it keeps the lump's index too (black is at 0 and at
247), so a picture put back unchanged is the lump it was. A picture that loses
all its transparent pixels is warned of. A new lump is what --kind says, else
what the reference IWAD's lump of its name is, else a sprite when its name is
a new frame of a sprite (TROOZ1), else a graphic; it goes at the end of its
namespace, before the closing marker, and a WAD without one gets FF_START ...
F_END for flats or SS_START ... S_END for sprites. Its offsets are the grAb's,
else the reference's lump's, else half the width and the height for a sprite
(with a warning), else 0, 0. An insert that adds a lump says so on standard
output, and --delete takes it out again. The WAD is updated in place so that a
failed or killed insert or deletion leaves it as it was; --compact reclaims
the space.

Listing (--list): the name of each picture lump, flat and raw screen that
extracting would find, once, in the order of the lump the game finds (the last
of a name), one per line in CR LF, a name with a comma in double quotes: the
list file picbatch reads, as in dmgraph --list 'TROO*' > WAD.DIR; each \ is
written ^. PATTERN is a shell pattern (*, ?, [...]) matched in any case, on the
stored name or the listed one; [[] matches [, []] matches ] and \\ or ^
matches \, as in 'VILE[[]*'. --kind, before or after PATTERN, keeps one kind.
A name no list entry or command line could give back unchanged, that the
picture path DIR\NAME.GIF would misread (a /, . or .., a colon second), or
whose ^ spelling finds another lump is left out with a line on stderr; no name
to list is status 1.

Whole lists (--each): LIST is read as picbatch reads a list (- reads standard
input the same way), and each entry NAME is extracted to or inserted from
DIR/NAME.GIF (.PNG or .PPM with --format), as NAME -e or NAME -s would do it,
on N threads (one per processor unless told). The inserts are one update of
the WAD, made once every entry is tried: a failed entry is told and left out,
or with --all-or-nothing leaves the WAD untouched. A failed entry is one line
on stderr, its name and then its message; a summary line ends the run; on a
terminal a progress line is redrawn until then, unless --quiet. Status 1 when
any entry failed or the list names none.

Showing (--show): the picture drawn on standard output as text from the
cursor's line, two pixels to a character cell (the half blocks U+2580 and
U+2584, so the locale must be UTF-8), holes in the terminal's own background,
and a caption line under it: name, size, offsets, kind and scale. A word with
a / or a picture extension is a file; any other a lump, found as -e finds it.
Colours are 24-bit when COLORTERM is truecolor or 24bit, the Linux console's
16 when TERM is linux, else the nearest of xterm's 256; --colours chooses.
Wider than the terminal, the picture is scaled down by the smallest whole
factor that fits; --scale N (1 to 16) enlarges it as far as it fits. --offsets
marks the origin, and its row and column where the picture is transparent and
one pixel past its edges, widening the drawing for an origin up to 64 pixels
outside. A pipe gets the same bytes: dmgraph --show TITLEPIC | less -R.

Exit status: 0 success; 1 bad input or a failed operation, told in one line on
stderr that names the file and the problem; 2 a wrong command line.
)";
}

// The adjacent literals are joined at compile time, so DMGRAPH_VERSION must expand to a quoted
// string; a bare number or word there does not compile. The macro has to be set on the compiler's
// command line, since no header included here defines it. Because the join comes before the
// conversion to string_view, the view covers one static array, with the space after the name and
// the closing newline in it. Building the line in a local std::string instead would return a view
// of memory that is freed on return.
std::string_view versionText() {
    return "dmgraph " DMGRAPH_VERSION "\n";
}

}  // namespace doomtools::dmgraph
