// Layout sizes: construction, marks, references and the text form.

#include "vgSize.h"
#include "vgTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Collects the formatted text through the append callback.
std::string text(const vgSize* s) {
    std::string out;
    vgSizeFormat(s, [](void* o, const char* t) { *static_cast<std::string*>(o) += t; }, &out);
    return out;
}

}  // namespace

TEST(vgSize, CreateAllocAndSet) {
    // The text form is min:ideal:max for width and then height, so the arguments are ideal width
    // and height, then min width and height, then max width and height.
    vgSize* s = vgSizeCreate(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(text(s), "3:1:5 4:2:6");
    EXPECT_EQ(s->set, vgSizeAllSet);
    EXPECT_EQ(s->refCount, 1);
    vgSize* a = vgSizeAlloc();
    EXPECT_EQ(text(a), "0:0:0 0:0:0");
    EXPECT_EQ(a->set, 0);
    // Setting all six values marks them all as given.
    vgSizeSet(a, 10, 20, 30, 40, 50, 60);
    EXPECT_EQ(a->set, vgSizeAllSet);
    EXPECT_EQ(text(a), "30:10:50 40:20:60");
    vgSizeFree(a);
    vgSizeFree(s);
}

// Two copies raise the target's reference count to 3. Duplicating copies the six values and the
// set marks but keeps that count, so three frees are needed.
TEST(vgSize, DuplicateKeepsTheTargetsReferences) {
    vgSize* source = vgSizeParse("1:2:3 4:5:6");
    source->set = vgSizeMinWidthSet;
    vgSize* target = vgSizeCreate(9, 9, 9, 9, 9, 9);
    vgSizeCopy(target);
    vgSizeCopy(target);
    vgSizeDuplicate(target, source);
    EXPECT_EQ(target->refCount, 3);
    EXPECT_EQ(target->set, vgSizeMinWidthSet);
    EXPECT_EQ(text(target), "1:2:3 4:5:6");
    for (int i = 0; i < 3; i++) vgSizeFree(target);
    vgSizeFree(source);
}

TEST(vgSize, TextForm) {
    vgSize* s = vgSizeParse("10:20:30 1:2:3");
    EXPECT_EQ(s->minWidth, 10);
    EXPECT_EQ(s->idealWidth, 20);
    EXPECT_EQ(s->maxWidth, 30);
    EXPECT_EQ(s->minHeight, 1);
    EXPECT_EQ(s->idealHeight, 2);
    EXPECT_EQ(s->maxHeight, 3);
    // Tabs separate as well as spaces, and the int32 extremes are accepted.
    EXPECT_EQ(s->set, 0);                    // nothing marked given
    EXPECT_EQ(text(s), "10:20:30 1:2:3");
    vgSizeFree(s);
    s = vgSizeParse("-1:0:2147483647\t-2147483648:5:6");
    EXPECT_EQ(text(s), "-1:0:2147483647 -2147483648:5:6");
    vgSizeFree(s);
    // One triple, empty text, a short or non-numeric field, an int32 overflow or a space before
    // ':' each fail. The failure has tool "vcore", number 0, and the exact text "Invalid size: "
    // plus the input.
    for (const char* bad : {"10:20:30", "", "1:2:3 4:5", "1:2:3 4:5:x", "1:2:3 4:5:2147483648",
                            "1 :2:3 4:5:6"}) {
        vgTestFailure f = vgTestFail([&] { vgSizeFree(vgSizeParse(bad)); });
        EXPECT_EQ(f.tool, "vcore") << bad;
        EXPECT_EQ(f.number, 0) << bad;
        EXPECT_EQ(f.text, std::string("Invalid size: ") + bad);
    }
}
