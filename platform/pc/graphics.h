// The graphics kernel: our stand-in for the old BGI kernel with its 32k-colour SVGA driver.
//
// It owns the framebuffer (16-bit colour values, row by row), the driver table, the current
// write colour and the last error code. The per-pixel operations are inline and touch only
// the framebuffer: no device is involved until a key poll asks it to present.
#pragma once

#include "platform/pc/frame_view.h"

#include <cassert>
#include <cstddef>
#include <cstdint>

namespace ca32k {

// Error codes of initgraph/graphresult.
enum GraphicsError : int {
    grOk = 0,
    grNoInitGraph = -1,
    grNotDetected = -2,
    grFileNotFound = -3,
    grInvalidDriver = -4,
    grNoLoadMem = -5,
    grNoScanMem = -6,
    grNoFloodMem = -7,
    grFontNotFound = -8,
    grNoFontMem = -9,
    grInvalidMode = -10,
    grError = -11,
    grIOerror = -12,
    grInvalidFont = -13,
    grInvalidFontNum = -14,
    grInvalidPrnInit = -16,
    grPrnNotLinked = -17,
    grInvalidVersion = -18,
};

// The palette numbers that select the 32k driver's colour registers.
constexpr int kDrawColourRegister = 1024;
constexpr int kFillColourRegister = 1025;
constexpr int kPixelColourRegister = 1026;

constexpr int kHighestColour = 32767;

// The driver's modes: 0 320x200, 1 640x350, 2 640x400, 3 640x480, 4 800x600.
constexpr int kDriverModeCount = 4 + 1;
constexpr int kLargestWidth = 800;
constexpr int kLargestHeight = 600;
struct ModeSize {
    int width;
    int height;
};
ModeSize driver_mode_size(int mode); // {0, 0} for a mode the driver does not have

using DetectRoutine = int (*)();

int installuserdriver(const char* name, DetectRoutine detect);
int registerfarbgidriver(const void* driver_image);
void initgraph(std::int16_t* graphdriver, std::int16_t* graphmode, const char* path);
int graphresult();
const char* grapherrormsg(int code);
void restorecrtmode();
int getmaxx();
int getmaxy();
int getmaxcolor();
bool in_graphics_mode();

// The framebuffer, with a border of dark pixels all round that is never written: reads one
// step off the screen need no test. Pixels farther off are caught by the range test. Each stored
// row has kRowMargin dark pixels before column 0 and after the widest mode's last one (the
// border with room to spare), so that column 0 of every row starts on a 32-byte boundary, as the
// row engine's vector stores like it.
namespace kernel {
constexpr int kBorder = 1;
constexpr int kRowMargin = 16;
constexpr int kStride = kLargestWidth + 2 * kRowMargin;
constexpr int kRows = kLargestHeight + 2 * kBorder;
constexpr int kFramebufferAlignment = 32;
extern std::uint16_t framebuffer[kRows * kStride];
extern int width;  // of the current mode, 0 before the first initgraph
extern int height; // of the current mode
extern std::uint16_t write_colour;
extern std::uint16_t draw_colour;
extern std::uint16_t fill_colour;

inline bool on_screen(int x, int y) {
    return static_cast<unsigned>(x) < static_cast<unsigned>(width) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(height);
}
inline std::uint16_t* pixel_address(int x, int y) {
    return &framebuffer[(y + kBorder) * kStride + (x + kRowMargin)];
}
// The same with the offset formed at the width of a pointer, for the sweep: it lets the compiler
// step plain pointers along a row instead of working out each address (for single calls the
// int form above is cheaper).
inline std::uint16_t* pixel_address_wide(int x, int y) {
    return &framebuffer[(static_cast<std::ptrdiff_t>(y) + kBorder) * kStride + (x + kRowMargin)];
}

#ifdef CA32K_KERNEL_TRACE
// Test builds record each pixel-level call to check the order in which the system makes them.
void trace_setrgbpalette(int n, int r, int g, int b);
void trace_putpixel(int x, int y, int c);
void trace_getpixel(int x, int y);
#endif
} // namespace kernel

inline void setrgbpalette(int n, int r, int g, int b) {
#ifdef CA32K_KERNEL_TRACE
    kernel::trace_setrgbpalette(n, r, g, b);
#endif
    const auto value = static_cast<std::uint16_t>(((r & 31) << 10) | ((g & 31) << 5) | (b & 31));
    if (n == kPixelColourRegister) {
        kernel::write_colour = value;
    } else if (n == kDrawColourRegister) {
        kernel::draw_colour = value;
    } else if (n == kFillColourRegister) {
        kernel::fill_colour = value;
    }
}

// Writes the colour last set through register 1026; `c` does not choose it.
inline void putpixel(int x, int y, int c) {
#ifdef CA32K_KERNEL_TRACE
    kernel::trace_putpixel(x, y, c);
#endif
    (void)c;
    if (kernel::on_screen(x, y)) {
        *kernel::pixel_address(x, y) = kernel::write_colour;
    }
}

// The full 15-bit colour at (x, y); 0 off the screen.
inline std::uint16_t getpixel32k(int x, int y) {
#ifdef CA32K_KERNEL_TRACE
    kernel::trace_getpixel(x, y);
#endif
    return kernel::on_screen(x, y) ? *kernel::pixel_address(x, y) : std::uint16_t{0};
}

// The same two operations without the range test, for the sweep: where a caller has shown once,
// for a whole sweep, that every point it reads lies at most one step off the screen and every
// point it writes on the screen. A read one step off lands in the dark border and gives 0, as
// getpixel32k does there. Recorded like the checked calls in trace builds.
inline std::uint16_t getpixel32k_near_screen(int x, int y) {
#ifdef CA32K_KERNEL_TRACE
    kernel::trace_getpixel(x, y);
#endif
    assert(x >= -kernel::kBorder && x < kernel::width + kernel::kBorder && y >= -kernel::kBorder &&
           y < kernel::height + kernel::kBorder);
    return *kernel::pixel_address_wide(x, y);
}
inline void putpixel_on_screen(int x, int y, int c) {
#ifdef CA32K_KERNEL_TRACE
    kernel::trace_putpixel(x, y, c);
#endif
    (void)c;
    assert(kernel::on_screen(x, y));
    *kernel::pixel_address_wide(x, y) = kernel::write_colour;
}

// The classic read: only the low 8 bits of the colour.
inline unsigned getpixel(int x, int y) {
    return getpixel32k(x, y) & 0xFFu;
}

// The screen of the current mode as the frame contract has it (platform/pc/frame_view.h): what a
// device is handed when it opens, and what a tool reads the screen through. After
// restorecrtmode it still shows the last mode's screen, which the framebuffer keeps until the
// next initgraph.
FrameView screen_frame();

// A row of the framebuffer with its border, for a caller that computes the sweep a row at a
// time (the row engine): element x is the pixel at column x, for x from -1 to the width (the
// border's dark pixels at both ends), and y runs from -1 to the height (the border rows). Reads
// may run on past the row's end into the next stored row (beyond the border); writes only to
// pixels on the screen, so that the border stays dark. Not recorded in trace builds: the traced
// system never takes this way.
inline std::uint16_t* framebuffer_row_near_screen(int y) {
    assert(y >= -kernel::kBorder && y < kernel::height + kernel::kBorder);
    return kernel::pixel_address_wide(0, y);
}

} // namespace ca32k
