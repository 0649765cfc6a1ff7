// The system's shared settings. Each is a 16-bit int or a single-precision float, as on the PC.
#pragma once

#include <cstdint>

namespace ca32k {

extern std::int16_t grayscale; // 0 colour, 1 grey: /G sets it, G or g flips it between turns
extern std::int16_t vmode;     // mode choice 1-3, -1 asks with the menu: /V or the menu answer
extern float windowscale;      // window factor: /W, settled once by the run loop
extern std::int16_t maxcolors; // highest colour value, from the graphics layer at start
extern std::int16_t maxx;      // highest column, from the graphics layer at start
extern std::int16_t maxy;      // highest row, from the graphics layer at start
extern std::int16_t GDriver;   // driver number for initgraph; 0 asks for detection
extern std::int16_t GMode;     // the mode initgraph chose
extern std::int16_t Errorcode; // graphresult() after initgraph

// Puts every setting back to its value at program start (for running the system more than
// once in one process, as tools and tests do).
void reset_globals();

} // namespace ca32k
