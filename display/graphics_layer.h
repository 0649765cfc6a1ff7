// The graphics layer as the system sees it: the kernel's operations and the driver image.
#pragma once

#include "platform/driver_image.h"
#include "platform/graphics.h"
