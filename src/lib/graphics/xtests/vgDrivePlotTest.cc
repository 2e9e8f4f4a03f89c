// vgDrivePlotTest.cc -- the driver's "plot" and "replay": a metafile of a
// picture using every kind of record, read back and drawn into a window.

#include <gtest/gtest.h>

#include "vgDriveUtil.h"

#include <fstream>
#include <set>
#include <sstream>
#include <string>

TEST(DrivePlot, APlotHoldsEveryKindAndReplays) {
    vgDrive drive;
    drive.send("win A 300 200");
    ASSERT_TRUE(drive.expect("configure A 300 200"));
    ASSERT_TRUE(drive.expect("expose A 0 0 299 199"));
    std::string dir = vgTempDir();
    std::string file = dir + "/picture.meta";
    EXPECT_EQ(drive.ask("plot A " + file, "plot"), "plot 0");
    std::ifstream in(file);
    std::string line;
    std::set<char> kinds;
    std::vector<std::string> lines;
    while (std::getline(in, line)) {
        if (!line.empty()) kinds.insert(line[0]);
        lines.push_back(line);
    }
    for (char k : std::string("VUBQZFCLWSDTflcedbaptsEX")) {
        EXPECT_TRUE(kinds.count(k)) << "no record " << k;
    }
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[4], "Q 0 0 299 199");
    EXPECT_EQ(lines[5], "Z 0 0 2990 1990");
    EXPECT_EQ(lines[lines.size() - 2], "E");
    EXPECT_EQ(lines.back(), "X");
    // Read back, the kinds the reader keeps are replayed into the window.
    std::string replayed = drive.ask("replay A " + file, "replay");
    EXPECT_NE(replayed, "(none)");
    EXPECT_GT(std::stoi(replayed.substr(7)), 10) << replayed;
    EXPECT_EQ(drive.ask("replay A " + dir + "/none", "replay"),
              "replay cannot open " + dir + "/none");
    std::ofstream(dir + "/bad.meta") << "V 11 1\nC 1\n";
    drive.send("replay A " + dir + "/bad.meta");
    EXPECT_TRUE(drive.expect("error Invalid metafile userspace", 5000, true));
    vgRun({"rm", "-rf", dir});
}
