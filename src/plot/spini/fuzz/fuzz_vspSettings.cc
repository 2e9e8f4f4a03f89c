// fuzz_vspSettings.cc -- libFuzzer target for settings lines (typed, from
// dialogs and scripts) and for the argument texts that come back from
// instance files.
//
// Each line of the input is applied in a scratch plot directory (the
// output file and directory words, which reach the file system, have
// table tests and are passed over); then the whole input is read as the
// placer and transer texts.  Every text stays inside its buffer.  The
// status messages go to standard error (fuzz_vspSettings.options closes it
// under libFuzzer).

#include "vspPlotDir.h"
#include "vspSettings.h"

#include "vspDevInfo.h"
#include "../../share/tests/vspBeside.h"
#include "vspmsg.h"

#include "qxErrReport.h"
#include "qxStr.h"
#include "vsSearch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

static void dropError(qxErrStream*, qxErr* error) {
    qxErrDestroy(error);
}

static void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    static char tmpl[] = "/tmp/fuzz_vspSettingsXXXXXX";
    if (mkdtemp(tmpl) == nullptr) abort();
    setenv("SYSPLT", tmpl, 1);
    atexit([] { std::filesystem::remove_all(tmpl); });
    unsetenv("WPROJECT");
    vspTestBesideProgram();
    qxErrOutFuncV = dropError;
    if (!vsp_sp_init()) abort();
    vsp_sp_def_init();
}

static void checkEnds(const char* text, size_t size) {
    if (memchr(text, '\0', size) == nullptr) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    std::string input(reinterpret_cast<const char*>(data), size);
    input = input.c_str();
    std::istringstream lines(input);
    std::string line;
    while (std::getline(lines, line)) {
        char word[50];
        if (qxStrTok(line.c_str(), word, sizeof word, " \n\t") != nullptr) {
            qxStrUpc(word);
            int c = vsp_wrd_prtfndconst(vspWords, vspWordsSz, word);
            if (c == 1 || c == 10) continue;
        }
        vsp_sp_sapopt(line.c_str());
    }
    vsp_sp_set_plc();
    vsp_sp_set_trns();
    qxStrncpyNullTerm(vspCurDevInfo->placerArgs, input.c_str(), VSP_ARGS_SIZE);
    qxStrncpyNullTerm(vspCurDevInfo->transerArgs, input.c_str(), VSP_ARGS_SIZE);
    vsp_sp_in_from_args();
    checkEnds(vspTileStr, VSP_SET_SHORT);
    checkEnds(vspTranslationStr, VSP_SET_SHORT);
    checkEnds(vspWinSheetPrompt, VSP_SET_SHORT);
    checkEnds(vspFitRectStr, VSP_SET_TEXT);
    checkEnds(vspScaleStr, VSP_SET_TEXT);
    checkEnds(vspFileName, VSP_SET_TEXT);
    checkEnds(vspCurDevInfo->placerArgs, VSP_ARGS_SIZE);
    vspFillInDefs(0);   // the next input starts from the start values
    return 0;
}
