// CA32K_SWEEP, read at each graphics start-up: auto (or unset, or empty) lets do_ca take the row
// engine where it applies, reference leaves the per-cell sweep alone, anything else is reported
// and graphics start-up fails.
#include "automaton/row_engine.h"
#include "platform/pc/sweep_setting.h"
#include "support/headless_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace ca32k {
namespace {

class SweepSetting : public ::testing::Test {
  protected:
    void TearDown() override {
        unsetenv("CA32K_SWEEP");
        if (in_graphics_mode()) {
            restorecrtmode();
        }
        force_reference_sweep(false);
    }
};

TEST_F(SweepSetting, ChoosesTheSweepAtGraphicsStartUp) {
    if (!row_engine_available()) {
        GTEST_SKIP() << "no row engine in this build or for this CPU";
    }
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {std::nullopt, true}, {"auto", true}, {"", true}, {"reference", false}};
    for (const auto& [value, engine] : cases) {
        if (value) {
            setenv("CA32K_SWEEP", value->c_str(), 1);
        } else {
            unsetenv("CA32K_SWEEP");
        }
        testing::enter_mode(1);
        ASSERT_TRUE(in_graphics_mode());
        EXPECT_EQ(reference_sweep_forced(), !engine) << value.value_or("(unset)");
        EXPECT_EQ(row_engine_sweep(Window{0, 0, 160, 100}), engine) << value.value_or("(unset)");
        restorecrtmode();
    }
}

TEST_F(SweepSetting, AnUnknownValueIsReportedAndStartUpFails) {
    setenv("CA32K_SWEEP", "fast", 1);
    ::testing::internal::CaptureStderr();
    ca32k::RunSetup run;
    run.device = open_headless_device;
    set_run(run);
    installuserdriver(
        "Svga32k", +[] { return 0; });
    registerfarbgidriver(Svga32k_fdriver);
    std::int16_t driver = 10; // the installed driver's number
    std::int16_t mode = 0;
    initgraph(&driver, &mode, "");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(graphresult(), grError) << "the kernel's general error: no hardware is missing";
    EXPECT_FALSE(in_graphics_mode());
    EXPECT_EQ(said, "ca32k: CA32K_SWEEP=fast is not one of auto, reference\n");
}

} // namespace
} // namespace ca32k
