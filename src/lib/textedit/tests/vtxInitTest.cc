// The module set-up: the facility "vtx" over the editor's typespec, its
// ten preferences with their defaults and help texts, and the typespec's
// reference counting.

#include "vtxBuf.h"

#include "vcFac.h"
#include "vcTestUtil.h"

#include "qxPref.h"

#include <gtest/gtest.h>

#include <string>

TEST_F(vcUi, vtxInitMakesTheFacilityWithItsPreferences) {
    // vtxInit makes the facility and the message file; every check below reads the globals it
    // sets.
    vtxInit();
    ASSERT_NE(vtxFacV, nullptr);
    EXPECT_EQ(vcFacFind("vtx"), vtxFacV);
    EXPECT_EQ(vcFacTs(vtxFacV), vtxVT);
    EXPECT_NE(vtx_MsgFileV, nullptr);

    // One row per preference: its name, its typespec, its default, its help number, and a word its
    // help text must contain.
    struct Want {
        const char* name;
        qxTypespec* ts;
        qxWord value;
        int help;
        const char* helpWord;
    };
    // Help numbers run 2001 to 2010 in row order; a help word is found by substring search, so the
    // rest of the text may change.
    const Want wants[] = {
        {"max_lines", qxUnsignedIntVT, 0, 2001, "dropped"},
        {"left_border", qxUnsignedIntVT, 0, 2002, "markers"},
        {"width", qxPositiveIntVT, 80, 2003, "Columns"},
        {"height", qxPositiveIntVT, 25, 2004, "Rows"},
        {"scratch", qxTrueFalseVT, 0, 2005, "modified"},
        {"block_cursor", qxTrueFalseVT, 0, 2006, "block"},
        {"tab_width", qxPositiveIntVT, 8, 2007, "tab stops"},
        {"undo_size", qxPositiveIntVT, 1, 2008, "250"},
        {"load_file", qxYesNoVT, 0, 2009, "loads"},
        {"scrollbar", qxOnOffVT, 1, 2010, "scroll bar"},
    };
    qxPrefDB* db = vcFacPreferences(vtxFacV);
    for (const Want& w : wants) {
        qxPrefOption* o = qxPref_Find(db, w.name);
        ASSERT_NE(o, nullptr) << w.name;
        EXPECT_EQ(o->ts, w.ts) << w.name;
        // Defaults compare as raw qxWord values, so true, yes and on defaults appear as 1.
        EXPECT_EQ(qxPrefVal(db, w.name), w.value) << w.name;
        EXPECT_EQ(o->helpNumber, w.help) << w.name;
        EXPECT_NE(std::string(qxPref_Help(o)).find(w.helpWord), std::string::npos) << w.name;
    }

    // The typespec holds editors by reference.
    vtx* e = vtx_BufCreate(nullptr);
    // Copying an editor through the typespec raises its count from 1 to 2; freeing the copy brings
    // it back to 1.
    qxWord copy = vtxVT->base->copyValue(reinterpret_cast<qxWord>(e), vtxVT->params);
    EXPECT_EQ(e->refcount, 2u);
    vtxVT->base->freeValue(copy, vtxVT->params);
    EXPECT_EQ(e->refcount, 1u);
    vtxDestroy(e);
}
