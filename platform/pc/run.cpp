/*
 * Holds one process-wide setup, which set_run replaces whole and current_run lends by reference.
 */
#include "platform/pc/run.h"

#include <utility>

namespace ca32k {

namespace {
RunSetup run_under_way;
}

const RunSetup& current_run() {
    return run_under_way;
}

void set_run(RunSetup run) {
    run_under_way = std::move(run);
}

} // namespace ca32k
