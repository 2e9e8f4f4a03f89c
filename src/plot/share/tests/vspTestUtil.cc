// vspTestUtil.cc -- helpers of the plot set-up tests.

#include "vspTestUtil.h"

#include "vspBeside.h"

#include "qxErrReport.h"
#include "vsSearch.h"
#include "vspmsg.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

void vspTestWords() {
    // The flag makes the word tables built once per program, whichever test asks first.
    static bool done = false;
    if (done) return;
    done = true;
    vspTestBesideProgram();
}

// Only one capture can be current; its constructor saves the error output function and puts
// capture in its place, and its destructor puts the saved function back.
static vspTestCapture* current;
static qxErrOutFunc saved;

static void capture(qxErrStream*, qxErr* error) {
    // A null text is kept as empty; the error is destroyed here because it is not passed on.
    current->msgs.push_back({qxErrNum(error), qxErrText(error) ? qxErrText(error) : ""});
    qxErrDestroy(error);
}

vspTestCapture::vspTestCapture() {
    current = this;
    saved = qxErrOutFuncV;
    qxErrOutFuncV = capture;
}

vspTestCapture::~vspTestCapture() {
    qxErrOutFuncV = saved;
    current = nullptr;
}

std::vector<int> vspTestCapture::numbers() const {
    std::vector<int> v;
    for (const auto& m : msgs) v.push_back(m.number);
    return v;
}

void vspTestRead(vspDevInfo* dev, const std::string& text) {
    // An empty text becomes a single newline so the buffer handed to fmemopen is never empty.
    std::string copy = text.empty() ? std::string("\n") : text;
    FILE* f = fmemopen(copy.data(), copy.size(), "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(vsp_dv_read_info(dev, f), 0);
    fclose(f);
}
