// The program's entry point: chooses the display device, then hands over to the system.
#include "control/main.h"
#include "platform/device_select.h"

int main(int argc, char** argv) {
    ca32k::set_device_opener(ca32k::open_display_device);
    ca32k::main(argc, argv);
}
