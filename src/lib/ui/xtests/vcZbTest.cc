// Start-up stages: the shell record, "-usage" and "-help" on the first
// finish only, the interpreter and its state-file window.

#include "qxPref.h"
#include "vcFac.h"
#include "vcTestUtil.h"
#include "qxTestProbe.h"
#include "vcZb.h"
#include "vscmDump.h"
#include "vscmLoad.h"
#include "vscmSym.h"
#include "vsSearch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// The test program itself: its directory holds the message files.
static std::string self() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return std::string(path, n > 0 ? size_t(n) : 0);
}

static int finishWith(const char* word, int finishes) {
    std::string program = self();
    char* argv[] = {program.data(), const_cast<char*>(word), nullptr};
    int argc = 2;
    vcBrastile* shell = vcZbInit(&argc, argv, nullptr);
    if (shell != vcBrastileV || shell->argcPtr != &argc || shell->argv != argv) return 10;
    std::string dir = program.substr(0, program.rfind('/') + 1);
    if (vsExeDir() == nullptr || dir != vsExeDir()) return 11;
    if (finishes == 2) shell->flags |= vcZbFinished;   // a later call
    vcZbFinishInit(shell);
    vcZbTerminate(shell);
    return 0;
}

QX_PROBE(finishHelp) { return finishWith("-help", 1); }
QX_PROBE(finishUsage) { return finishWith("-usage", 1); }
QX_PROBE(finishLater) { return finishWith("-help", 2); }
QX_PROBE(finishPlain) { return finishWith("-HELP", 1); }

TEST(vcZbFinishInit, UsageOnTheFirstCallOnly) {
    for (const char* probe : {"finishHelp", "finishUsage"}) {
        qxTestProbeResult r = qxRunProbe(probe);
        EXPECT_EQ(r.status, 0) << probe << r.err;
        // The listing of the options, the error preferences among them.
        EXPECT_EQ(r.out.rfind("Options for " + self() + "\n", 0), 0u) << probe << r.out;
        EXPECT_NE(r.out.find("\n-err."), std::string::npos) << probe << r.out;
        EXPECT_NE(r.out.find("\n-kestrel.state "), std::string::npos) << probe << r.out;
    }
    for (const char* probe : {"finishLater", "finishPlain"}) {
        qxTestProbeResult r = qxRunProbe(probe);
        EXPECT_EQ(r.status, 0) << probe << r.err;
        EXPECT_EQ(r.out, "") << probe;
    }
}

// The first stage starts the interpreter and opens its program-wide state
// file; the first finish closes it before the framework's own start-up
// script, which is loaded through a state file of its own.
QX_PROBE(interpreterWindow) {
    char tmpl[] = "/tmp/vcZbTestXXXXXX";
    std::string wdir = mkdtemp(tmpl);
    setenv("WDIR", wdir.c_str(), 1);
    // The current directory is searched first: it must hold no state file
    // of an earlier run.
    if (chdir(wdir.c_str()) != 0) return 19;
    std::ofstream(wdir + "/facility.ks") << "facilityLoaded := 1;\n";
    std::ofstream(wdir + "/brastile.ks") << "brastileLoaded := 2;\n";
    std::string program = self();
    char* argv[] = {program.data(), nullptr};
    int argc = 1;
    vcBrastile* shell = vcZbInit(&argc, argv, nullptr);
    int status = 0;
    if (qxPref_DBFind(&qxPref_RegistryV, "kestrel", 0) == nullptr) status = 20;
    if (!vscm_LoadWindowWriting()) status = 21;
    vscmLoad((wdir + "/facility.ks").c_str(), nullptr);
    vcZbFinishInit(shell);
    if (vscm_LoadWindowWriting()) status = 22;
    auto value = [](const char* name) {
        vscmSexp v = vscmSymbolValue(vscmStringToSymbol(name));
        return vscmTypeOf(v) == vscmTypeFlonum ? v->a.num : -1;
    };
    if (value("facilityLoaded") != 1 || value("brastileLoaded") != 2) status = 23;
    std::string base = program.substr(program.rfind('/') + 1);
    std::string wide = wdir + "/52/" + base + "." + vscmDumpExtension();
    vscmDumpFile* file;
    if (vscmDumpOpenAndVerify(wide.c_str(), &file, vscmDumpRead_) != vscmDumpOk) {
        status = 24;
    } else {
        // The application's script first; the facilities' script files
        // follow it, the framework's start-up script has its own file.
        vscmSexp tree;
        vscmDumpRead(&tree, file, nullptr, "facility.ks", wide.c_str(), 1);
        if (!vscm_DumpMore(file)) status = 25;
        vscmDumpClose(file);
    }
    if (!std::filesystem::exists(wdir + "/52/brastile." + vscmDumpExtension())) status = 26;
    vcZbTerminate(shell);
    std::filesystem::remove_all(wdir);
    return status;
}

TEST(vcZbInit, StartsTheInterpreterAndItsStateFileWindow) {
    qxTestProbeResult r = qxRunProbe("interpreterWindow");
    EXPECT_EQ(r.status, 0) << r.err;
}

static const char* noteName = "trace = cons (vcFac.Name (fac), trace);\n";

// Start-up: the first finish loads the scripts of the facilities the
// application created, a later one those created since; the packages
// "vcFac" and "qxPref" exist from the first stage on.
QX_PROBE(startupLoads) {
    char tmpl[] = "/tmp/vcFacStartXXXXXX";
    std::string wdir = mkdtemp(tmpl);
    setenv("WDIR", wdir.c_str(), 1);
    if (chdir(wdir.c_str()) != 0) return 19;
    std::ofstream(wdir + "/early.ks") << noteName;
    std::ofstream(wdir + "/later.ks") << noteName;
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = '\0';
    char* argv[] = {self, nullptr};
    int argc = 1;
    vcBrastile* shell = vcZbInit(&argc, argv, nullptr);
    int status = 0;
    if (Script("trace := nil; typeof (vcFac.Name) == typeof (qxPref.Val);") != "TRUE") status = 20;
    vcFacCreate("early", qxIntVT);
    vcZbFinishInit(shell);
    if (Script("trace;") != "`(\"early\")") status = 21;
    vcFacCreate("later", qxIntVT);
    vcZbFinishInit(shell);
    if (Script("trace;") != "`(\"later\" \"early\")") status = 22;
    vcZbTerminate(shell);
    std::filesystem::remove_all(wdir);
    return status;
}

TEST(vcFacLoadScheme, StartUpLoadsTheScriptsOfNewFacilities) {
    qxTestProbeResult r = qxRunProbe("startupLoads");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}
