// The program's entry point: --help and --version; otherwise the system, shown by the display
// device at the pace CA32K_RATE sets.
#include "control/front.h"
#include "control/main.h"
#include "platform/select/device_select.h"

#include <cstdio>

int main(int argc, char** argv) {
    switch (ca32k::front_request(argc, argv)) {
    case ca32k::FrontRequest::help:
        std::fputs(ca32k::kUsageText, stdout);
        return 0;
    case ca32k::FrontRequest::version:
        std::fputs(ca32k::kVersionText, stdout);
        return 0;
    case ca32k::FrontRequest::run:
        break;
    }
    ca32k::RunSetup run;
    run.device = ca32k::open_display_device;
    run.rate = std::nullopt; // CA32K_RATE's
    ca32k::main(run, argc, argv);
}
