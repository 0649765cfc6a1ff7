// The ca32k-render command that makes a screen of a run again, from the run's record
// (platform/pc/run_record.h): the options of its start, each key taken before the generation
// due at the sweep count at which it was taken, and the generation. ca32k-render brings a key due
// at N in at the key poll after sweep N and takes it there, as the run did (the run took one key
// a poll, so none is ever kept waiting), and stops at the poll after sweep G before it takes
// any: the same sweeps between the same keys, whatever the pace and Pause did.
#pragma once

#include "platform/pc/run_record.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ca32k {

// The longest argument Linux passes to a program (128 KiB, its terminating NUL included).
constexpr std::size_t kLongestArgument = 128 * 1024 - 1;

struct RunRecipe {
    RunOptions start;
    std::string keys; // --keys: N:KEY,... with each KEY a name or 0xHHHH; "" when none
    std::uint64_t generation = 0;
};

// The recipe of the screen after `generation` sweeps; nullopt, with `why_not` saying why, when
// the keys taken before it do not fit on one command line. Keys are written by name where the
// name is letters and digits alone (x, g, esc, f9, space), else in hex, so the list needs no
// quoting in any shell.
std::optional<RunRecipe> recipe_of(const RunOptions& start, const KeyRecord& record,
                                   std::uint64_t generation, std::string& why_not);

// The values as ca32k-render's options (and the command line's /R and /W) read them back:
// the seed's 16 bits (0 to 65535), the shortest decimal that reads back as the factor.
std::string seed_text(int seed);
std::string window_text(float factor);

// A word for a POSIX shell: as it is when it holds only characters no shell gives a meaning
// (letters, digits, - _ . , : / = + @ %, not first ~ # =), else in single quotes.
std::string shell_word(std::string_view text);

// The command, its words quoted for the shell, writing the screen to the PNG file `png`:
// ca32k-render --mode 2 --seed 7 --window 0.5 --gray --keys 40:g,77:x --generations 120
// --png NAME.
std::string render_command(const RunRecipe& recipe, std::string_view png);

// The display program's command line of the same start, as the page's ?args= takes it:
// "/V2 /R7 /W0.5 /G".
std::string command_line_of(const RunOptions& start);

// The one line (without its line end) for the run under way at the generation on the screen,
// headed by the program's name: "ca32k: to recreate generation 120: ca32k-render ... --png
// ca32k-generation-120.png", or why it cannot be recreated.
std::string recipe_line(std::string_view program);

} // namespace ca32k
