// The program's entry point: descriptors 0 to 2 made to exist, --help and --version; otherwise
// the display device, at the pace CA32K_RATE sets, and the system.
#include "control/command_line.h"
#include "control/front.h"
#include "control/main.h"
#include "platform/kit/run_title.h"
#include "platform/kit/standard_descriptors.h"
#include "platform/select/device_select.h"
#include "system/globals.h"

int main(int argc, char** argv) {
    if (!ca32k::open_missing_standard_streams()) {
        return 1;
    }
    switch (ca32k::front_request(argc, argv)) {
    case ca32k::FrontRequest::help:
        return ca32k::print_front_text(ca32k::kUsageText);
    case ca32k::FrontRequest::version:
        return ca32k::print_front_text(ca32k::kVersionText);
    case ca32k::FrontRequest::run:
        break;
    }
    // The window's title names the seed; main reads the command line itself, from the start.
    ca32k::set_title_seed(ca32k::read_command_line(argc, argv));
    ca32k::reset_globals();
    ca32k::set_device_opener(ca32k::open_paced_display_device);
    ca32k::main(argc, argv);
}
