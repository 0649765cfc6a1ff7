// The web page's entry point: the browser device shows the screen, and the end of the program
// is shown on the page.
#include "control/main.h"
#include "platform/process.h"
#include "platform/web/web_device.h"
#include "platform/web/web_page.h"

namespace {
void end_on_page(int code) {
    ca32k::page::end_program(code);
}
} // namespace

int main(int argc, char** argv) {
    ca32k::set_device_opener(ca32k::open_web_device);
    ca32k::set_exit_handler(end_on_page);
    ca32k::main(argc, argv);
}
