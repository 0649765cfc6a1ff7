/*
 * Keeps one process-wide list of graphics calls as text, in the order they happen. The three trace
 * functions append to it only between start_tracing and stop_tracing.
 */
#include "trace/kernel_trace.h"

#include "platform/pc/graphics.h"

namespace ca32k {

namespace {
bool tracing = false;
}

std::vector<std::string>& testing::kernel_calls() {
    static std::vector<std::string> calls;
    return calls;
}

void testing::start_tracing() {
    // Empties the list in place, so a reference taken earlier loses the old calls and sees the new
    // ones.
    kernel_calls().clear();
    tracing = true;
}

// The recorded calls stay readable until the next start.
void testing::stop_tracing() {
    tracing = false;
}

void kernel::trace_setrgbpalette(int n, int r, int g, int b) {
    if (tracing) {
        testing::kernel_calls().push_back("setrgbpalette " + std::to_string(n) + " " +
                                          std::to_string(r) + " " + std::to_string(g) + " " +
                                          std::to_string(b));
    }
}

void kernel::trace_putpixel(int x, int y, int c) {
    (void)c;
    if (tracing) {
        testing::kernel_calls().push_back("putpixel " + std::to_string(x) + " " +
                                          std::to_string(y));
    }
}

void kernel::trace_getpixel(int x, int y) {
    if (tracing) {
        testing::kernel_calls().push_back("getpixel " + std::to_string(x) + " " +
                                          std::to_string(y));
    }
}

} // namespace ca32k
