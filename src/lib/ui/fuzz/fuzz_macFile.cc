// fuzz_macFile.cc -- macro files of any bytes read as a replay reads them:
// statement by statement, each one's tool id (the replay's routing), and
// for this program's statements the parse (nothing is evaluated).  A
// version statement sets the replay version; a command statement's place
// is resolved against a small region tree made without a display, and the
// user text of vcMac.ua and vcMac.ur is read as two numbers.  Failures are
// the system's exceptions; a place that resolves names a region of its
// facility and, when it names one, the region itself.

#include "vcFuzzStart.h"
#include "vcMac.h"
#include "vcMacInt.h"

#include "vscmGc.h"
#include "vscmList.h"
#include "vscmNum.h"
#include "vscmParse.h"

#include "qxEx.h"
#include "qxStr.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static vcRegion* rootV;

// A region of fac named name under parent, registered for macros.
static vcRegion* child(vcRegion* parent, const char* name, vcFacility* fac) {
    qxWord zero = 0;
    vcRegion* r = vcRegionAlloc(name, fac, &zero, 0);
    vcRegionAddChild(parent, r);
    vscmGcVar on(vscmParseLine("list (cons (`macro_on, TRUE));", nullptr));
    vcRegionPrefSet(r, on.v);
    return r;
}

static void start() {
    vcFuzzStart("fuzz_macFile");
    vcMacInit();
    vcFacility* main = vcFacCreate("fuzzMain", qxIntVT);
    vcFacility* other = vcFacCreate("fuzzOther", qxIntVT);
    qxWord zero = 0;
    rootV = vcRegionCopy(vcRegionAlloc("root", main, &zero, 0));
    child(rootV, "a", main);
    child(rootV, "b", other);
    child(rootV, "x:y", other);
    child(rootV, std::string(127, 'r').c_str(), main);
}

// The function of a statement of this program: "pa", "pr", "ua", "ur",
// "SetVersion", or empty.
static std::string function(const std::string& statement) {
    size_t at = statement.find_first_not_of(" \t\n");
    if (at == std::string::npos || statement.compare(at, 6, "vcMac.") != 0) return "";
    at += 6;
    for (const char* f : {"SetVersion", "pa", "pr", "ua", "ur"}) {
        size_t n = strlen(f);
        if (statement.compare(at, n, f) == 0 &&
            statement.find_first_not_of(" \t", at + n) == statement.find('(', at + n)) {
            return f;
        }
    }
    return "";
}

// The first number of a parsed statement.
static bool firstNumber(vscmSexp x, double* out) {
    if (vscmIsCons(x)) return firstNumber(x->a.sexp, out) || firstNumber(x->b.sexp, out);
    return vscmNumberValue(x, out);
}

// One statement of this program, parsed and resolved.
static void readStatement(const std::string& statement) {
    std::string f = function(statement);
    vscmGcVar tree(vscm_ParseString(statement.c_str()));
    if (f.empty()) return;
    std::vector<std::string> fields;
    vcMac_TreeFields(tree.v, fields);
    if (f == "SetVersion") {
        double version = 0;
        if (firstNumber(tree.v, &version)) vcMacSetVersion(version);
        return;
    }
    if (fields.size() < 2 || fields[0].compare(0, 2, "S:") != 0 || fields[1].compare(0, 2, "S:") != 0) {
        return;
    }
    std::string place = fields[0].substr(2), cmdline = fields[1].substr(2);
    vcRegion* found = vcMac_PlaceRegion(place.c_str(), rootV, cmdline.c_str());
    vcMacPlace p;
    vcMac_SplitPlace(place.c_str(), &p);
    if (strcmp(vcFacName(vcRegionFac(found)), p.facility) != 0) abort();
    if (p.hasRegion && strcmp(vcRegionName(found), p.region) != 0) abort();
    if (f[0] == 'u' && fields.size() >= 3 && fields[2].compare(0, 2, "S:") == 0) {
        int x = 0, y = 0;
        vcMacGetXY(fields[2].c_str() + 2, &x, &y);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = (start(), true);
    (void)started;
    std::string all(reinterpret_cast<const char*>(data), size);
    FILE* in = fmemopen(all.data(), all.size(), "r");
    if (in == nullptr) return 0;
    int atEnd = 0, line = 1;
    while (!atEnd) {
        // The reader fails on input that ends inside a string or comment.
        std::string statement;
        bool read = false;
        qxExTry(qxExAll, [&] {
            qxStrBuf* text = vscmParseGetNextStmt(in, &atEnd, &line);
            statement.assign(text->text, size_t(text->length));
            qxStrBufDestroy(text);
            read = true;
        }, [] {
            if (qxExErrV == nullptr) abort();
            qxExDispose();
        });
        if (!read) break;
        if (atEnd || statement.find_first_not_of(" \t\n\r\f\v") == std::string::npos) continue;
        if (vcMac_StatementTool(statement.c_str()) != vcMacV.ownToolId) continue;   // sent on
        qxExTry(qxExAll, [&] { readStatement(statement); }, [] {
            if (qxExErrV == nullptr) abort();   // a failure says what failed
            qxExDispose();
        });
    }
    fclose(in);
    return 0;
}
