// vcTestUtil.cc -- the interpreter of the framework tests.

#include "vcTestUtil.h"

#include "vcFac.h"
#include "vcMargin.h"
#include "vcPicklist.h"
#include "vcRegionFixture.h"
#include "vcViewportInit.h"
#include "vcZb.h"

#include "vscmEnv.h"
#include "vscmGc.h"
#include "vscmInit.h"
#include "vscmParse.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmSym.h"

#include "qxErrReport.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

// Turns off error logging, sets the garbage collector's block preferences, starts the interpreter
// modules, ends static memory, then starts the facility module.
void vcTestStart() {
    qxErrLogEnable(0);
    vscm_GcPrefSet("block_size", 64);
    vscm_GcPrefSet("blocks", 4);
    vscm_InitModules();
    vscmMemEndStatic();
    vcFacInit();
}

void vcTestStop() {
    vscmGcAlwaysV = 0;
    vscmParseReset();
    vscmTerminate();
}

// Builds "E" followed by each error number in the chain, comma-separated, such as "E4209,0", and
// disposes the error.
std::string vcTest_Chain() {
    std::string text = "E";
    for (qxErr* e = qxExErrV; e != nullptr; e = e->next) {
        if (e != qxExErrV) text += ",";
        text += std::to_string(e->number);
    }
    qxExDispose();
    return text;
}

vcBrastile* vcTestInitShell(const std::vector<std::string>& words) {
    // Kept in statics so the strings and array handed to vcZbInit stay valid after this returns.
    static std::vector<std::string> kept;
    static std::vector<char*> argv;
    static int argc;
    char self[4096];
    // readlink does not terminate the name; n gives its length, and a failure leaves the program
    // name empty.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    kept = {std::string(self, n > 0 ? size_t(n) : 0)};
    kept.insert(kept.end(), words.begin(), words.end());
    argv.clear();
    for (std::string& w : kept) argv.push_back(w.data());
    argv.push_back(nullptr);
    argc = int(kept.size());
    return vcZbInit(&argc, argv.data(), nullptr);
}

static std::string scratchV;

static void removeScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(scratchV, ignored);
}

// Makes a unique scratch directory under /tmp, exits with 90 if that or chdir fails, and removes
// the directory at exit.
vcBrastile* vcTestProgramShell(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) exit(90);
    scratchV = name.data();
    atexit(removeScratch);
    // The working and log directories both point into the scratch directory.
    setenv("WDIR", scratchV.c_str(), 1);
    setenv("QX_LOGDIR", scratchV.c_str(), 1);
    if (chdir(scratchV.c_str()) != 0) exit(90);
    // Line buffering lets each line of output appear as it is written.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    vcBrastile* shell = vcTestInitShell({"-nostate"});
    vscmSetStdout();
    return shell;
}

// Returns the printed result of the text, or the error chain if it fails.
std::string Script(const char* text) {
    std::string shown;
    qxExTry(qxExAll, [&] { shown = vscmSexpToString(vscmParseLine(text, nullptr)); },
            [&] { shown = vcTest_Chain(); });
    return shown;
}

vscmSexp Global(const char* name) {
    return vscmSymbolValue(vscmStringToSymbol(name));
}

// Sends error reports to a temporary file until destruction, which restores the previous file.
vcReportCapture::vcReportCapture() {
    file = tmpfile();
    saved = qxErrFileV;
    qxErrFileV = file;
}

vcReportCapture::~vcReportCapture() {
    qxErrFileV = saved;
    fclose(file);
}

// Rereads everything reported so far, then seeks back to the end so later reports append.
std::string vcReportCapture::text() {
    fflush(file);
    std::string all;
    rewind(file);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, file)) > 0) all.append(buf, n);
    fseek(file, 0, SEEK_END);
    return all;
}

void vcViewportTestModules() {
    vcViewportModulesInit();
}

// Picklists need the viewport modules, the margin module and their own.
void vcPicklistTestModules() {
    vcViewportTestModules();
    vcMarginInit();
    vcPicklistInit();
}
