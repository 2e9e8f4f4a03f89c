// vscmLibTestUtil.h -- a whole interpreter for the tests of registered
// types, overloads and the library bindings, and the running of script
// text in it.
//
//     EXPECT_EQ(Script("qxYesNo.Yes;"), "#<qxYesNoVT Yes>");
//     EXPECT_EQ(Script("1 + `a;"), "E4501");
//
// Script parses and evaluates the text globally and shows the value of
// its last statement in its printed form, or "E" and the numbers of the
// failure's chain ("E4209,5501": a native call's conversion failure with
// the failure it met behind it).

#pragma once

#include "vscmTestUtil.h"

#include "vscmCallback.h"
#include "vscmEval.h"

#include <filesystem>
#include <string>

// Starts the interpreter as ksrun does: every builtin, the registered
// types, the overloads and the library bindings.
void vscmLibTestStart();

class vscmLib : public ::testing::Test {
protected:
    void SetUp() override { vscmLibTestStart(); }
    void TearDown() override;
};

std::string Script(const char* text);

// The numbers of the error chain of the failure fn raises ("" for none).
std::string FailureChain(void (*fn)(), long* tag = nullptr);

// A fresh, empty directory for the files of one test.
std::filesystem::path ScratchDir(const char* name);

// The value of a global variable.
vscmSexp Global(const char* name);

// The value of a package's variable.
vscmSexp Member(const char* package, const char* name);

// Applies a procedure to the arguments at the top level, where
// collections may happen (each argument a script value).
vscmSexp ApplyTop(vscmSexp proc, std::initializer_list<vscmSexp> args);

// The same for the procedure bound to a global name.
inline vscmSexp ApplyGlobal(const char* name, std::initializer_list<vscmSexp> args) {
    return ApplyTop(Global(name), args);
}

// Text written through the interpreter's output procedure while a capture
// is active.
struct vscmOutputCapture {
    vscmOutputCapture();
    ~vscmOutputCapture();
    std::string text() const;
};
