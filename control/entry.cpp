// The program's entry point: descriptors 0 to 2 made to exist, --help and --version; otherwise
// the system, shown by the display device at the pace CA32K_RATE sets, and at its end the line
// that recreates the last screen (CA32K_RECIPE).
#include "control/front.h"
#include "control/main.h"
#include "platform/kit/run_recipe.h"
#include "platform/kit/standard_descriptors.h"
#include "platform/pc/program_name.h"
#include "platform/pc/recipe_setting.h"
#include "platform/select/device_select.h"

#include <cstdio>

namespace {
// The end of a run: the line that recreates the last screen, when CA32K_RECIPE wants it.
void tell_recipe_at_end() {
    if (ca32k::recipe_wanted_at_end()) {
        std::fprintf(stderr, "%s\n", ca32k::recipe_line(ca32k::program_name()).c_str());
    }
}
} // namespace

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
    run.recipe_setting = true;
    run.at_end = tell_recipe_at_end;
    ca32k::main(run, argc, argv);
}
