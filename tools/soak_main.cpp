// ca32k-soak: runs the system headless for a long time with a key every few sweeps and reports
// resident memory and open file descriptors at the start and the end. Exits with 1 when the
// memory grew by more than 1 MiB or a file descriptor was left open.
#include "platform/kit/keycodes.h"
#include "platform/pc/program_name.h"
#include "run/headless_run.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int kFailExitCode = 1;
constexpr int kUsageExitCode = 2;
constexpr long kAllowedGrowthKiB = 1024;

// Every key but Esc, grey toggles in both cases among them, and a keystroke whose code is 0.
constexpr std::uint16_t kKeys[] = {
    ca32k::keystroke(0x22, 'g'),
    ca32k::keys::kSpace,
    ca32k::keys::kEnter,
    ca32k::keys::kHome,
    ca32k::keystroke(0x22, 'G'),
    ca32k::keystroke(0x2D, 'x'),
    ca32k::keys::kF1,
    0x0000,
};

// A figure of /proc/self/status in KiB ("VmRSS:    1234 kB"), -1 when it is not there.
long status_kib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
        }
    }
    return -1;
}

struct Memory {
    long resident_kib = status_kib("VmRSS");
    long anonymous_kib = status_kib("RssAnon"); // the heap's part, without mapped program files
};

long open_descriptors() {
    std::error_code error;
    std::filesystem::directory_iterator entries("/proc/self/fd", error);
    if (error) {
        return -1;
    }
    long count = 0;
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        ++count;
    }
    return error ? -1 : count - 1; // the listing's own descriptor
}

} // namespace

int main(int argc, char** argv) {
    ca32k::set_program_name("ca32k-soak");
    std::uint64_t sweeps = 100000;
    std::uint64_t every = 97;
    int mode = 1;
    const CLI::Range kAtLeastOne(std::uint64_t{1}, std::numeric_limits<std::uint64_t>::max());
    CLI::App app{"Runs the ca32k automaton headless for a long time and reports resident memory "
                 "and open file descriptors at its start and end."};
    app.add_option("--sweeps", sweeps, "sweeps to run in all")->check(kAtLeastOne);
    app.add_option("--every", every, "a key (never Esc) after every this many sweeps")
        ->check(kAtLeastOne);
    app.add_option("--mode", mode, "video mode as in the menu: 1 320x200, 2 640x480, 3 800x600")
        ->check(CLI::Range(1, 3));
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "%s: %s\n", ca32k::program_name(), e.what());
        return kUsageExitCode;
    }

    const Memory launch;
    // A one-sweep run first, so that the baseline holds what any run touches once (the
    // framebuffer, the device, the C++ runtime), and the figures show only what a long run adds.
    ca32k::HeadlessRun warm_up;
    warm_up.arguments = {"/V" + std::to_string(mode)};
    warm_up.generations = 1;
    (void)ca32k::run_headless(warm_up);

    ca32k::HeadlessRun run;
    run.arguments = warm_up.arguments;
    run.generations = sweeps;
    std::uint64_t toggles = 0;
    std::size_t next_key = 0;
    for (std::uint64_t due = every; due < sweeps; due += every) {
        const std::uint16_t key = kKeys[next_key++ % std::size(kKeys)];
        toggles += (key & 0xFF) == 'g' || (key & 0xFF) == 'G' ? 1 : 0;
        run.keys.emplace(due, key);
    }

    const Memory start;
    const long start_fds = open_descriptors();
    const auto began = std::chrono::steady_clock::now();
    ca32k::HeadlessResult result = ca32k::run_headless(run);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
    // The copy of the final screen goes, as the warm-up's went, so both figures hold the same.
    std::vector<std::uint16_t>().swap(result.screen.pixels);
    const Memory end;
    const long end_fds = open_descriptors();

    std::printf("ca32k-soak: %llu sweeps at %dx%d, a key every %llu sweeps (%zu keys, %llu grey "
                "toggles), %.1f s, %.0f sweeps/s\n",
                static_cast<unsigned long long>(result.sweeps), result.screen.width,
                result.screen.height, static_cast<unsigned long long>(every), run.keys.size(),
                static_cast<unsigned long long>(toggles), took.count(),
                static_cast<double>(result.sweeps) / took.count());
    std::printf("resident memory (VmRSS): %ld KiB at launch, %ld KiB at start (after a one-sweep "
                "warm-up), %ld KiB at end, growth %ld KiB\n",
                launch.resident_kib, start.resident_kib, end.resident_kib,
                end.resident_kib - start.resident_kib);
    std::printf("of which anonymous (RssAnon): %ld KiB at start, %ld KiB at end, growth %ld KiB\n",
                start.anonymous_kib, end.anonymous_kib, end.anonymous_kib - start.anonymous_kib);
    std::printf("open file descriptors: %ld at start, %ld at end\n", start_fds, end_fds);

    bool ok = true;
    if (!result.stopped || result.sweeps != sweeps) {
        std::fprintf(stderr, "%s: the run ended after %llu sweeps with exit code %d\n",
                     ca32k::program_name(), static_cast<unsigned long long>(result.sweeps),
                     result.exit_code);
        ok = false;
    }
    if (start.resident_kib < 0 || end.resident_kib - start.resident_kib > kAllowedGrowthKiB) {
        std::fprintf(stderr, "%s: resident memory grew by more than %ld KiB (or cannot be read)\n",
                     ca32k::program_name(), kAllowedGrowthKiB);
        ok = false;
    }
    if (start_fds < 0 || end_fds != start_fds) {
        std::fprintf(stderr, "%s: %ld file descriptors left open\n", ca32k::program_name(),
                     end_fds - start_fds);
        ok = false;
    }
    return ok ? 0 : kFailExitCode;
}
