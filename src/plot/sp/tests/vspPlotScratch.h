// vspPlotScratch.h -- the fixture of the tests that start plotting: an
// interpreter with the framework, the word tables beside the program, a
// scratch plot directory as SYSPLT, no project and no window plot.

#pragma once

#include "vspPlot.h"
#include "../../share/tests/vspBeside.h"

#include "vcTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

struct vspPlotScratch : vcUi {
    std::string dir;   // the scratch plot directory, removed at the end
    void SetUp() override {
        vcUi::SetUp();
        vspTestBesideProgram();
        char tmpl[] = "/tmp/vspPlotXXXXXX";
        dir = mkdtemp(tmpl);
        setenv("SYSPLT", dir.c_str(), 1);
        unsetenv("WPROJECT");
        vspSetKludgeWindow(nullptr);
        vspDoingWindowPlot = 0;
    }
    void TearDown() override {
        vspPlotCleanup();
        unsetenv("SYSPLT");
        std::filesystem::remove_all(dir);
        vcUi::TearDown();
    }
};
