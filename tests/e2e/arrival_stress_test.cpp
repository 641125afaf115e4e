// Keyboards plugged and unplugged faster than the program rescans, then the
// window closed, ten runs in a row: every run ends by itself, in time and
// without a crash.
#include <gtest/gtest.h>

#include <windows.h>
#include <dbt.h>

#include <string>

#include "EndToEndProgram.h"

namespace {

constexpr int kRuns = 10;
constexpr int kChanges = 200;

TEST(ArrivalStressTest, ChangesDuringRescansThenCloseTenTimes) {
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        EndToEndProgram program(L"stress");
        ASSERT_TRUE(program.Start());
        const std::string keyboard = EndToEndProgram::KeyboardPath(EndToEndProgram::kQk720);
        for (int change = 0; change < kChanges; ++change) {
            const bool arrival = change % 2 == 0;
            if (arrival)
                program.PlugKeyboard(EndToEndProgram::kQk720);
            else
                program.UnplugKeyboard(EndToEndProgram::kQk720);
            ASSERT_EQ(program.SendDeviceChange(arrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE, keyboard), 0)
                << "change " << change << " unanswered";
        }
        EXPECT_GT(program.Rescans(), 0);
        program.PostClose();
        EXPECT_EQ(program.WaitForExit(), 1) << "closed in time, by its own teardown";
    }
}

} // namespace
