/*
 * Feeds one list of progress fractions to a ProgressLine drawing on a terminal and to one writing
 * to a log, then checks the exact text each produced, the closing note included.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "cli/ProgressLine.hpp"

namespace parlo {
namespace {

TEST(ProgressLine, RedrawsOnATerminalAndWritesTenthsElsewhere) {
    // 0.004 and 0.125 show the same whole percentage as the fraction before them, so neither adds
    // output to either stream.
    const double fractions[] = {0.0, 0.004, 0.05, 0.12, 0.125, 0.5, 1.0};
    std::ostringstream terminal;
    std::ostringstream log;
    {
        ProgressLine onTerminal(terminal, true);
        ProgressLine inLog(log, false);
        for (const double fraction : fractions) {
            onTerminal.update("Downloading", fraction);
            inLog.update("Downloading", fraction);
        }
        onTerminal.note("Done.");
        inLog.note("Done.");
    }
    // On the terminal the note first ends the redrawn line with a newline.
    EXPECT_EQ(terminal.str(),
              "\rDownloading 0%\rDownloading 5%\rDownloading 12%\rDownloading 50%"
              "\rDownloading 100%\nDone.\n");
    // The log gets a line only when the shown value enters a new tenth: 5% stays in the first
    // tenth with 0%, while 12% starts the second.
    EXPECT_EQ(log.str(),
              "Downloading 0%\nDownloading 12%\nDownloading 50%\nDownloading 100%\nDone.\n");
}

}  // namespace
}  // namespace parlo
