// vscmDataTestUtil.h -- an interpreter with the builtins of numbers,
// strings, characters, lists and vectors for the tests, and a shown form
// of values that the tests compare with.
//
// A case is a tree of cells as the parser builds it (vscmEvalTestUtil.h)
// and the text its value shows as:
//
//     {[] { return V({F("add"), N(1), N(2)}); }, "3"}
//     {[] { return V({F("car"), N(5)}); }, "E4005"}
//
// Show writes nil, numbers ("%.15g"), symbols, strings in double quotes,
// characters as 'A' (or #\N for codes outside the printable ASCII), other
// typed values as <TYPESPEC value>, complex numbers as (re,im), lists as
// (a b . c) and vectors as [a b]; a failure shows as E and its number.

#pragma once

#include "vscmEvalTestUtil.h"

#include <functional>
#include <string>

// The cell layer, the evaluators and the builtins of these modules.
void vscmDataTestStart();

class vscmData : public ::testing::Test {
protected:
    void SetUp() override { vscmDataTestStart(); }
    void TearDown() override { vscmTerminate(); }
};

std::string Show(vscmSexp x);

// The shown value of a tree evaluated globally, or "E" and the number of
// the failure it raises.
std::string RunTree(vscmSexp tree);

// A new character cell.
vscmSexp Ch(int code);

// A quoted datum: (quote x).
vscmSexp Q(vscmSexp x);

// A list of the given values.
vscmSexp L(std::initializer_list<vscmSexp> values);

// A typed value of the typespec holding the word (a boxed double for a
// float typespec).
vscmSexp Typed(qxTypespec* ts, double value);

// Trees: a call of the builtin bound to name, (sequence f ...),
// (:= name value) and (address name).
vscmSexp Op(const char* name, std::initializer_list<vscmSexp> args);
vscmSexp Seq(std::initializer_list<vscmSexp> forms);
vscmSexp Def(const char* name, vscmSexp value);
vscmSexp Addr(const char* name);

struct vscmDataCase {
    std::function<vscmSexp()> tree;
    const char* shows;
};

// Runs every case, each traced with its expected text.
void vscmDataRun(std::initializer_list<vscmDataCase> cases);
