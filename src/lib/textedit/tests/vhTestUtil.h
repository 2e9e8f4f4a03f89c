// vhTestUtil.h -- help files for the help tests: the editor tests' per-run
// directory and report capture, and the lines of a section as text.

#pragma once

#include "vh.h"
#include "vcTestUtil.h"
#include "vtxTestUtil.h"

#include <string>

class vhFileTest : public vtxTest {
protected:
    // A path in this run's directory.
    std::string Path(const std::string& name) const { return (dir / name).string(); }
};

// The lines of a section as "KIND:TEXT" joined by "|".
std::string Lines(quorrDocument* doc, int section);
// A line callback adding to the std::string at arg (as Lines shows them).
void CollectLine(qxWord arg, const char* line, int kind);
