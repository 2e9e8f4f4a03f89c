// vspTestUtil.cc -- helpers of the plot set-up tests.

#include "vspTestUtil.h"

#include "qxErrReport.h"
#include "vsSearch.h"
#include "vspmsg.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

void vspTestWords() {
    static bool done = false;
    if (done) return;
    done = true;
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    path[n > 0 ? n : 0] = '\0';
    vsSetexedir(path);
    vsp_mfile = qxMsgFileOpen(VSPMSG_FILE, nullptr, nullptr, nullptr, nullptr);
    vsp_wrd_init();
}

static vspTestCapture* current;
static qxErrOutFunc saved;

static void capture(qxErrStream*, qxErr* error) {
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
    std::string copy = text.empty() ? std::string("\n") : text;
    FILE* f = fmemopen(copy.data(), copy.size(), "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(vsp_dv_read_info(dev, f), 0);
    fclose(f);
}

std::string vspTestPrint(const vspDevInfo* dev) {
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    vsp_dv_print_info(dev, f);
    fclose(f);
    std::string s(buf, len);
    free(buf);
    return s;
}
