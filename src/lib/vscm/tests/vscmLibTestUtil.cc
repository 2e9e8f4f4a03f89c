// vscmLibTestUtil.cc -- the interpreter of the library binding tests.

#include "vscmLibTestUtil.h"

#include "vscmLibFile.h"
#include "vscmLibUtil.h"
#include "vscmList.h"
#include "vscmMath.h"
#include "vscmOverload.h"
#include "vscmParse.h"
#include "vscmPrint.h"
#include "vscmStr.h"
#include "vscmType.h"
#include "vscmVector.h"

#include "vscmEnv.h"

#include "qxErr.h"

#include "vscmInit.h"

#include <unistd.h>

// The heap preferences are set before the modules are initialised. vscmMemEndStatic runs last,
// after every module has been initialised.
void vscmLibTestStart() {
    vscm_GcPrefSet("block_size", 64);
    vscm_GcPrefSet("blocks", 4);
    vscm_InitModules();
    vscmMemEndStatic();
}

// Clears always-collect in case a test returned early with it set. Terminating the interpreter
// lets the next SetUp start a fresh one.
void vscmLib::TearDown() {
    vscmGcAlwaysV = 0;
    vscmParseReset();
    vscmTerminate();
}

// "E" and the numbers of the pending chain; disposes of it.
static std::string chainText() {
    // Builds text such as "E4209,5501": the numbers of the pending chain, outermost first, joined
    // by commas. It disposes of the chain, so it may only be called while a chain is pending.
    std::string text = "E";
    for (qxErr* e = qxExErrV; e != nullptr; e = e->next) {
        if (e != qxExErrV) text += ",";
        text += std::to_string(e->number);
    }
    qxExDispose();
    return text;
}

std::string Script(const char* text) {
    std::string shown;
    // Any exception tag is caught, so a failing script yields its chain text instead of leaving
    // the test.
    qxExTry(qxExAll, [&] { shown = vscmSexpToString(vscmParseLine(text, nullptr)); }, [&] { shown = chainText(); });
    return shown;
}

std::string FailureChain(void (*fn)(), long* tag) {
    std::string shown;
    // shown stays "" when fn returns normally. The tag is read before chainText disposes of the
    // chain.
    qxExTry(qxExAll, [&] { fn(); }, [&] {
        if (tag != nullptr) *tag = qxExTagV;
        shown = chainText();
    });
    return shown;
}

std::filesystem::path ScratchDir(const char* name) {
    // The process id in the name keeps the directories of concurrent test processes apart.
    // Leftovers from an earlier run are removed first.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                (std::string("vscmLib-") + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

vscmSexp Global(const char* name) {
    return vscmSymbolValue(vscmStringToSymbol(name));
}

vscmSexp Member(const char* package, const char* name) {
    vscmSexp pair = vscmEnvlookup(vscmStringToSymbol(name), Global(package));
    // Looks the name up in the environment held by the package's global. It gives nullptr when the
    // name is absent, and otherwise the value in the pair's a.sexp.
    return pair != nullptr ? pair->a.sexp : nullptr;
}

vscmSexp ApplyTop(vscmSexp proc, std::initializer_list<vscmSexp> args) {
    vscmSexp list = nullptr;
    // Conses from the last argument back to the first, so {a, b} becomes the list (a b).
    for (auto it = args.end(); it != args.begin();) list = vscmCons(*--it, list);
    return vscmApply(proc, list);
}

// Text collected by the active capture. It is null when no capture exists, and captureOutput then
// drops what it receives.
static std::string* captured;

static void captureOutput(const char* text) {
    if (captured != nullptr) *captured += text;
}

static vscmOutputProc savedOutput;

// The buffer and the saved procedure are single statics, so only one capture may be active at a
// time.
vscmOutputCapture::vscmOutputCapture() {
    captured = new std::string;
    savedOutput = vscmSetOutput(captureOutput);
}

// Puts the earlier output procedure back before freeing the buffer.
vscmOutputCapture::~vscmOutputCapture() {
    vscmSetOutput(savedOutput);
    delete captured;
    captured = nullptr;
}

// Valid only while the capture exists, since the buffer is freed with it.
std::string vscmOutputCapture::text() const {
    return *captured;
}
