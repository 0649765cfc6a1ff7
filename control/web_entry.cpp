// The web page's entry point: the browser device shows the screen at the pace of ?rate=
// (CA32K_RATE), and the end of the program is shown on the page.
#include "control/main.h"
#include "platform/pc/process.h"
#include "platform/pc/program_name.h"
#include "platform/web/web_device.h"
#include "platform/web/web_page.h"

namespace {
void end_on_page(int code) {
    ca32k::page::end_program(code);
}
} // namespace

int main(int argc, char** argv) {
    ca32k::set_program_name("ca32k");
    ca32k::set_exit_handler(end_on_page);
    ca32k::RunSetup run;
    run.device = ca32k::open_web_device;
    run.rate = std::nullopt; // CA32K_RATE's, from ?rate=
    ca32k::main(run, argc, argv);
}
