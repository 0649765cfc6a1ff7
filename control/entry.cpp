// The program's entry point: descriptors 0 to 2 made to exist, --help and --version; otherwise
// the system, shown by the display device at the pace CA32K_RATE sets.
#include "control/front.h"
#include "control/main.h"
#include "platform/kit/standard_descriptors.h"
#include "platform/pc/program_name.h"
#include "platform/select/device_select.h"

int main(int argc, char** argv) {
    ca32k::set_program_name("ca32k");
    if (!ca32k::open_missing_standard_streams()) {
        return 1;
    }
    switch (ca32k::front_request(argc, argv)) {
    case ca32k::FrontRequest::help:
        return ca32k::print_front_text(ca32k::usage_text());
    case ca32k::FrontRequest::version:
        return ca32k::print_front_text(ca32k::kVersionText);
    case ca32k::FrontRequest::run:
        break;
    }
    ca32k::RunSetup run;
    run.device = ca32k::open_display_device;
    run.rate = std::nullopt; // CA32K_RATE's
    run.new_pattern_setting = true;
    ca32k::main(run, argc, argv);
}
