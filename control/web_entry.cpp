// The web page's entry point: the browser device shows the screen at the pace of ?rate=
// (CA32K_RATE), and the end of the program is shown on the page.
#include "control/main.h"
#include "platform/pc/graphics.h"
#include "platform/pc/pace.h"
#include "platform/pc/process.h"
#include "platform/web/web_device.h"
#include "platform/web/web_page.h"

namespace {
void end_on_page(int code) {
    ca32k::page::end_program(code);
}

std::unique_ptr<ca32k::Device> open_paced_web_device(const ca32k::FrameView& screen, int& error) {
    if (!ca32k::set_pace_from_environment()) {
        error = ca32k::grError;
        return nullptr;
    }
    return ca32k::open_web_device(screen, error);
}
} // namespace

int main(int argc, char** argv) {
    ca32k::set_device_opener(open_paced_web_device);
    ca32k::set_exit_handler(end_on_page);
    ca32k::main(argc, argv);
}
