// The web page's entry point: the browser device shows the screen at the pace of ?rate=
// (CA32K_RATE), types the keys of ?keys= and holds the run at ?generations= (the page's link
// that recreates a screen), and the end of the program is shown on the page with that link for
// the last screen.
#include "control/main.h"
#include "platform/headless/key_script.h"
#include "platform/kit/run_recipe.h"
#include "platform/pc/process.h"
#include "platform/pc/program_name.h"
#include "platform/web/web_device.h"
#include "platform/web/web_page.h"

#include <charconv>
#include <optional>
#include <string>

namespace {

constexpr int kBadAddressExitCode = 2;

void end_on_page(int code) {
    ca32k::page::end_program(code);
}

// ?keys= as ca32k-render's --keys reads it, and no longer than the command line's argument it
// stands for (the page's memory is small); ?generations= a whole number. False, with `error`
// naming the parameter, for a bad one.
bool read_replay(ca32k::PageReplay& replay, std::string& error) {
    if (const std::optional<std::string> keys = ca32k::page::query("keys")) {
        if (keys->size() > ca32k::kLongestArgument) {
            error = "?keys= is " + std::to_string(keys->size()) + " characters long, more than " +
                    std::to_string(ca32k::kLongestArgument);
            return false;
        }
        std::string why;
        if (!ca32k::parse_key_script(*keys, replay.keys, why)) {
            error = "?keys=: " + why;
            return false;
        }
    }
    if (const std::optional<std::string> generations = ca32k::page::query("generations")) {
        std::uint64_t value = 0;
        const char* first = generations->data();
        const char* last = first + generations->size();
        const auto [end, status] = std::from_chars(first, last, value);
        if (generations->empty() || status != std::errc{} || end != last) {
            error = "?generations=" + *generations + " is not a whole number of 0 or more";
            return false;
        }
        replay.hold_at = value;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    ca32k::set_program_name("ca32k");
    ca32k::set_exit_handler(end_on_page);
    ca32k::PageReplay replay;
    std::string error;
    if (!read_replay(replay, error)) {
        ca32k::page::write_console(
            (std::string(ca32k::program_name()) + ": " + error + "\n").c_str());
        ca32k::page::end_program(kBadAddressExitCode);
    }
    ca32k::set_page_replay(std::move(replay));
    ca32k::RunSetup run;
    run.device = ca32k::open_web_device;
    run.rate = std::nullopt; // CA32K_RATE's, from ?rate=
    run.at_end = ca32k::show_recipe_on_page;
    ca32k::main(run, argc, argv);
}
