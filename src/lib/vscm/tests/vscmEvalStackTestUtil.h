// vscmEvalStackTestUtil.h -- an interpreter with the parser, the data
// builtins and the debugger interface for the tests of the frame-stack
// evaluator, started on either evaluator.

#pragma once

#include "vscmEvalTestUtil.h"

#include "kestrelMsg.h"
#include "vscmDbg.h"
#include "vscmEvalStack.h"
#include "vscmParse.h"
#include "vscmPrint.h"

#include <string>

// Starts the interpreter; with flat set the frame-stack evaluator is
// active when this returns.  Stopping it also takes back the services the
// parser installed for the evaluator, as they were before the start.
void vscmStackTestStart(bool flat);
void vscmStackTestStop();

class vscmStackTest : public ::testing::Test {
protected:
    void SetUp() override { vscmStackTestStart(true); }
    void TearDown() override { vscmStackTestStop(); }
};

// The outcome of statements evaluated with vscmParseLine in the global
// environment: the printed value, or "error N at LOCATION".
std::string vscmStackTestRun(const char* source);

// The printed value of statements (a failure fails the test).
std::string vscmStackTestValue(const char* source);

// A writer that appends to the std::string at context.
void vscmStackTestWriter(const char* text, qxWord context);
