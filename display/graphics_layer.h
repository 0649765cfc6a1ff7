// The graphics layer as the system sees it: the kernel's operations and the driver image.
#pragma once

#include "platform/pc/driver_image.h"
#include "platform/pc/graphics.h"
