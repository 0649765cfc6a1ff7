// ca32k-render's key-script parser, on any text. Besides not crashing, a script that is
// accepted adds one keystroke per entry and reads back the same when written out again in the
// plain N:0xHHHH form; a script that is refused says why.
#include "fuzz/fuzz_check.h"
#include "platform/headless/key_script.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

namespace {

using ca32k::fuzz::check;
using Keys = std::multimap<std::uint64_t, std::uint16_t>;

std::string written_out(const Keys& keys) {
    std::string text;
    for (const auto& [sweeps, keystroke] : keys) {
        char entry[40];
        std::snprintf(entry, sizeof entry, "%s%llu:0x%04X", text.empty() ? "" : ",",
                      static_cast<unsigned long long>(sweeps), static_cast<unsigned>(keystroke));
        text += entry;
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Keys keys;
    std::string error;
    const bool accepted = ca32k::parse_key_script(text, keys, error);
    const auto most_entries =
        static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1;
    check(keys.size() <= most_entries, "never more keystrokes than entries");
    if (!accepted) {
        check(!error.empty(), "a refused script says why");
        return 0;
    }
    check(error.empty(), "an accepted script leaves the error alone");
    check(text.empty() || !keys.empty(), "an accepted script has a keystroke");

    Keys again;
    check(ca32k::parse_key_script(written_out(keys), again, error), "the written-out script reads");
    check(again == keys, "and gives the same keystrokes");
    return 0;
}
