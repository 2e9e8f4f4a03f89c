// vcTestUtil.h -- the interpreter of the framework tests, without a
// display, and the running of script text in it.
//
//     EXPECT_EQ(Script("1 + 2;"), "3");
//     EXPECT_EQ(Script("vcFac.Name (`nowhere);"), "E1005");
//
// Script parses and evaluates the text globally and shows the value of
// its last statement in its printed form, or "E" and the numbers of the
// failure's chain.

#pragma once

#include "vscmCell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// Starts the interpreter with every builtin and the framework modules
// of this library that need no display (the facilities); vcTestStop
// ends both.
void vcTestStart();
void vcTestStop();

class vcUi : public ::testing::Test {
protected:
    void SetUp() override { vcTestStart(); }
    void TearDown() override { vcTestStop(); }
};

std::string Script(const char* text);

// The framework's first start-up stage for a probe: vcZbInit with the
// test program as argv[0] and the given words after it (kept for the run).
struct vcBrastile;
struct vcBrastile* vcTestInitShell(const std::vector<std::string>& words = {});

// A test program's shell in a scratch folder of its own (its working
// folder, WDIR and QX_LOGDIR, removed at exit), its output line-buffered,
// after vcTestInitShell with "-nostate": the facilities are made but
// start-up is not finished.
struct vcBrastile* vcTestProgramShell(const char* prefix);

// The numbers of the failure fn raises ("" for none); the tag through tag.
template <class Fn>
std::string FailureOf(Fn&& fn, long* tag = nullptr);

// The text of the failure fn raises ("" for none).
template <class Fn>
std::string FailureText(Fn&& fn);

// The value of a global variable.
vscmSexp Global(const char* name);

// Everything reported while it lives: the error file is a temporary file.
struct vcReportCapture {
    vcReportCapture();
    ~vcReportCapture();
    std::string text();
    FILE* file;
    FILE* saved;
};

// "E" and the numbers of the pending chain; disposes of it.
std::string vcTest_Chain();

#include "qxEx.h"

template <class Fn>
std::string FailureOf(Fn&& fn, long* tag) {
    std::string shown;
    qxExTry(qxExAll, [&] { fn(); }, [&] {
        if (tag != nullptr) *tag = qxExTagV;
        shown = vcTest_Chain();
    });
    return shown;
}

template <class Fn>
std::string FailureText(Fn&& fn) {
    std::string text;
    qxExTry(qxExAll, [&] { fn(); }, [&] {
        text = qxErrText(qxExErrV);
        qxExDispose();
    });
    return text;
}
