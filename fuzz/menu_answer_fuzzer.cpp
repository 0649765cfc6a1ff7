// The menu answer read from standard input. The input is the whole of standard input (a memory
// file on file descriptor 0, so end of input can come anywhere). The answer is checked against
// a small model of the menu rules written here, apart from the system's own code: white space
// and line ends skipped, an optional sign, digits as an unsigned 32-bit number negated for '-',
// above 4294967295 the limits 2147483647 and -2147483648, nothing stored without a digit. The
// read must then take the rest of the line the answer ended on, through its line end (64 KiB of
// it at most), and no byte past that (or the end of input), although a file is read in blocks.
// The mode choice that the detect
// routine makes from the same input is checked too: the low 16 bits select a mode 1-3, anything
// else ends the process with 255.
#include "control/graphics_startup.h"
#include "fuzz/fuzz_check.h"
#include "platform/pc/console.h"
#include "system/globals.h"

#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using ca32k::fuzz::check;

int standard_input = -1; // the memory file, also open as file descriptor 0

struct Answer {
    std::optional<int> value; // nothing when no digit came
    std::size_t bytes_taken = 0;
};

bool is_space(std::uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}

Answer model_answer(const std::uint8_t* data, std::size_t size) {
    Answer answer;
    std::size_t i = 0;
    // Every byte looked at is taken, the one that ends the number included.
    const auto take = [&]() -> int {
        if (i == size) {
            return -1;
        }
        answer.bytes_taken = i + 1;
        return data[i++];
    };
    // From the byte that ended the answer (-1: end of input) through the line end, and no more
    // than 64 KiB after that byte.
    const auto take_rest_of_line = [&](int last) {
        for (int taken = 0; last != '\n' && last >= 0 && taken < 64 * 1024; ++taken) {
            last = take();
        }
    };
    int c = take();
    while (c >= 0 && is_space(static_cast<std::uint8_t>(c))) {
        c = take();
    }
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = take();
    }
    if (c < 0 || !is_digit(static_cast<std::uint8_t>(c))) {
        take_rest_of_line(c);
        return answer;
    }
    std::size_t significant = 0;
    std::uint64_t magnitude = 0;
    for (; c >= 0 && is_digit(static_cast<std::uint8_t>(c)); c = take()) {
        if (significant > 0 || c != '0') {
            ++significant;
        }
        if (significant <= 10) {
            magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
        }
    }
    take_rest_of_line(c);
    if (significant > 10 || magnitude > 4294967295u) {
        answer.value = negative ? -2147483647 - 1 : 2147483647;
        return answer;
    }
    const auto bits = static_cast<std::uint32_t>(negative ? (~magnitude + 1) : magnitude);
    answer.value = static_cast<int>(bits);
    return answer;
}

void set_standard_input(const std::uint8_t* data, std::size_t size) {
    check(ftruncate(standard_input, 0) == 0, "the memory file empties");
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n =
            pwrite(standard_input, data + written, size - written, static_cast<off_t>(written));
        check(n > 0, "the memory file takes the input");
        written += static_cast<std::size_t>(n);
    }
    check(lseek(STDIN_FILENO, 0, SEEK_SET) == 0, "standard input rewinds");
}

std::size_t bytes_taken() {
    return static_cast<std::size_t>(lseek(STDIN_FILENO, 0, SEEK_CUR));
}

std::int16_t low_16_bits(int value) {
    const auto bits = static_cast<std::uint32_t>(value) & 0xFFFFu;
    return static_cast<std::int16_t>(bits >= 0x8000u ? static_cast<int>(bits) - 0x10000
                                                     : static_cast<int>(bits));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    standard_input = memfd_create("menu-answer", 0);
    check(standard_input >= 0, "a memory file opens");
    check(dup2(standard_input, STDIN_FILENO) == STDIN_FILENO, "it becomes standard input");
    const int null_output = open("/dev/null", O_WRONLY);
    check(null_output >= 0 && dup2(null_output, STDOUT_FILENO) == STDOUT_FILENO,
          "the menu goes nowhere");
    close(null_output);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Answer expected = model_answer(data, size);

    set_standard_input(data, size);
    constexpr int kUntouched = 0x5EED;
    int value = kUntouched;
    const bool read = ca32k::console_read_menu_answer(value);
    check(read == expected.value.has_value(), "a number is read exactly when a digit comes");
    check(read ? value == *expected.value : value == kUntouched, "the answer");
    check(bytes_taken() == expected.bytes_taken,
          "the answer's line is taken whole and nothing past it");

    set_standard_input(data, size);
    ca32k::reset_globals();
    const std::int16_t choice = expected.value ? low_16_bits(*expected.value) : std::int16_t{-1};
    constexpr int kDriverModes[] = {0, 3, 4};
    const int driver_mode = ca32k::choose_driver_mode(); // DetectVGA32k's choice
    if (driver_mode >= 0) {
        check(choice >= 1 && choice <= 3, "only the choices 1-3 start a mode");
        check(driver_mode == kDriverModes[choice - 1], "the driver mode for the choice");
    } else {
        check(choice < 1 || choice > 3, "a choice outside 1-3 ends the process");
    }
    check(ca32k::vmode == choice, "vmode holds the answer's low 16 bits, or -1 without one");
    check(bytes_taken() == expected.bytes_taken, "the menu takes no more than the answer");
    return 0;
}
