// Transforms: the standard orientations, construction, products,
// inversion, saturation, stacks, references and the text form.

#include "vgTestUtil.h"
#include "vgXform.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

// Callback for vgXformFormat; s is the std::string that text() passes as the user pointer, and
// each piece of output is appended to it.
void emitTo(void* s, const char* text) {
    *static_cast<std::string*>(s) += text;
}

// Collects the whole formatted form of x. The tests compare these strings, so two transforms match
// only if every formatted field matches.
std::string text(const vgXform* x) {
    std::string s;
    vgXformFormat(x, emitTo, &s);
    return s;
}

// %g prints whole numbers without decimals, so the quarter-turn matrices compare as short strings
// such as "0 1 -1 0".
std::string matrix(const vgXform* x) {
    char buf[128];
    snprintf(buf, sizeof buf, "%g %g %g %g", x->a, x->b, x->c, x->d);
    return buf;
}

// Reads the shift-only flag bit out of the packed field. The tests use it to see whether a
// transform takes the translation-only fast path.
bool shiftOnly(const vgXform* x) {
    return (x->packed & vgXformShiftOnly) != 0;
}

}  // namespace

TEST(vgXform, StandardOrientations) {
    struct {
        const char* matrix;
        int rotation, mirror;
    } rows[] = {
        {"1 0 0 1", 0, 0},   {"0 1 -1 0", 90, 0},  {"-1 0 0 -1", 180, 0}, {"0 -1 1 0", 270, 0},
        {"-1 0 0 1", 0, 1},  {"0 -1 -1 0", 90, 1}, {"1 0 0 -1", 180, 1},  {"0 1 1 0", 270, 1},
    };
    // The rows table has one entry per orientation index. In it, rotation counts the matrix's
    // quarter turns, and mirror marks a determinant of -1.
    for (int i = 0; i < vgXOrientCount; i++) {
        vgXform* x = vgXformGetXform(i);
        EXPECT_EQ(matrix(x), rows[i].matrix) << i;
        EXPECT_EQ(vgXformGetRotation(x), rows[i].rotation) << i;
        EXPECT_EQ(vgXformGetMirrored(x), rows[i].mirror) << i;
        EXPECT_TRUE(vgXformIsSquare(x)) << i;
        // Only orientation 0, the identity, is created with the shift-only flag set.
        EXPECT_EQ(shiftOnly(x), i == 0) << i;
        EXPECT_EQ(vgXformGetIndex(x), i);
        EXPECT_EQ(x->refCount, 1);
        EXPECT_EQ(x->link, nullptr);
        EXPECT_EQ(vgXformGetScale(x), 1.0);
        vgXformFree(x);
    }
    // The enumeration's names, row 7 included.
    const qxTypeEnumParams* names = static_cast<const qxTypeEnumParams*>(vgXOrientVT->params);
    // The enumeration names entries by position, so index 7 must be "Mx170" and index 5 must be
    // "Mx90".
    EXPECT_STREQ(names->names[7], "Mx170");
    EXPECT_STREQ(names->names[5], "Mx90");
}

TEST(vgXform, CreateMirroredQuarterTurnIsMx170) {
    vgXform* x = vgXformCreate(0, 0, 90, 1, 1.0);
    EXPECT_EQ(text(x),
              "[0.000000 1.000000 1.000000 0.000000] [0 0] rot=270 scale=1.000000 mirror=1");
    // A 90° turn with a mirror gives the matrix [0 1 1 0]. That matrix reports rot=270 and maps to
    // index 7.
    EXPECT_EQ(vgXformGetIndex(x), vgXOrientMx170);
    vgXformFree(x);

    // Rotation, mirror, scale, then translation.
    x = vgXformCreate(5, -7, 180, 0, 2.0);
    int32_t px = 1, py = 2;
    vgXformPoint(x, &px, &py);
    // Trace of (1, 2): rotating by 180 gives (-1, -2), scaling by 2 gives (-2, -4), and adding (5,
    // -7) gives (3, -11).
    EXPECT_EQ(px, -2 + 5);
    EXPECT_EQ(py, -4 - 7);
    EXPECT_EQ(vgXformGetScale(x), 2.0);
    vgXformFree(x);
}

TEST(vgXform, RotationFieldAndSquare) {
    vgXform* x = vgXformRotate(-90);
    // The rotation field keeps only 9 bits, so -90 is stored as -90 + 512 = 422.
    EXPECT_EQ(vgXformGetRotation(x), 422);   // the angle's low 9 bits
    EXPECT_FALSE(vgXformIsSquare(x));
    EXPECT_EQ(matrix(x), "0 -1 1 0");        // quarter turns are exact
    vgXformFree(x);
    x = vgXformRotate(30);
    EXPECT_FALSE(vgXformIsSquare(x));
    // A 30° turn matches no standard orientation, so its index falls back to 0.
    EXPECT_EQ(vgXformGetIndex(x), 0);
    vgXformFree(x);
    x = vgXformRotate(360);
    EXPECT_TRUE(shiftOnly(x) == false);      // identity matrix, zero translation
    EXPECT_TRUE(vgXformIsSquare(x));
    vgXformFree(x);
}

TEST(vgXform, ShiftOnlyProducts) {
    vgXform* a = vgXformShift(0, 0);
    EXPECT_TRUE(shiftOnly(a));
    vgXform* b = vgXformShift(3, 4);
    // vgXformSetScale clears the shift-only flag even when the matrix stays the identity.
    vgXformSetScale(a, 1.0);                 // a stays [1 0 0 1] but loses the flag
    EXPECT_FALSE(shiftOnly(a));
    vgXformFree(a);
    a = vgXformShift(10, 20);
    a->scale = 7.0;                          // kept from A by the fast path
    vgXform* p = vgXformMult(a, b);
    EXPECT_EQ(p->tx, 13);
    EXPECT_EQ(p->ty, 24);
    // The fast path copies scale from the first operand. That is why a->scale is set to 7 before
    // the product.
    EXPECT_EQ(p->scale, 7.0);
    EXPECT_TRUE(shiftOnly(p));
    // Integer addition wraps as the flag's fast path does.
    vgXform* big = vgXformShift(INT32_MAX, 0);
    vgXform* q = vgXformMult(big, b);
    // INT32_MAX + 3 wraps around to INT32_MIN + 2.
    EXPECT_EQ(q->tx, INT32_MIN + 2);
    for (vgXform* x : {a, b, p, big, q}) vgXformFree(x);
}

// A shift moves a point record's adjacent coordinates, separate ones and
// ones stored y first alike, wrapping at 32 bits in each coordinate alone.
TEST(vgXform, ShiftMovesPointsWhereverTheyLie) {
    vgXform* s = vgXformShift(INT32_MAX, -3);
    // x: INT32_MAX + 10 wraps to INT32_MIN + 9. y: INT32_MIN + 2 - 3 wraps to INT32_MAX.
    const int32_t want[2] = {INT32_MIN + 9, INT32_MAX};   // from (10, INT32_MIN + 2)
    int32_t pair[2] = {10, INT32_MIN + 2};
    vgXformPoint(s, &pair[0], &pair[1]);
    EXPECT_EQ(pair[0], want[0]);
    EXPECT_EQ(pair[1], want[1]);
    int32_t yFirst[2] = {INT32_MIN + 2, 10};
    // The pointers are passed in reverse storage order. The result must not depend on where the
    // two coordinates lie in memory.
    vgXformPoint(s, &yFirst[1], &yFirst[0]);
    EXPECT_EQ(yFirst[1], want[0]);
    EXPECT_EQ(yFirst[0], want[1]);
    int32_t x = 10, gap = 77, y = INT32_MIN + 2;
    vgXformPoint(s, &x, &y);
    EXPECT_EQ(x, want[0]);
    EXPECT_EQ(y, want[1]);
    EXPECT_EQ(gap, 77);
    // The initializer order is link, x, y. So the point (-1, 0) moved by (INT32_MAX, -3) becomes
    // (INT32_MAX - 1, -3).
    vgXformPt node = {nullptr, -1, 0};
    vgXformPoly(s, &node);
    EXPECT_EQ(node.x, INT32_MAX - 1);
    EXPECT_EQ(node.y, -3);
    vgXformFree(s);
}

TEST(vgXform, ProductAppliesFirstThenSecond) {
    vgXform* r = vgXformGetXform(vgXOrientRot90);
    vgXform* s = vgXformShift(100, 0);
    vgXform* p = vgXformMult(r, s);
    int32_t x = 10, y = 20;
    vgXformPoint(p, &x, &y);
    // Rot90 has a=0, b=1, c=-1, d=0, which maps (10, 20) to (-20, 10). Adding the shift of 100
    // then gives (80, 10).
    EXPECT_EQ(x, -20 + 100);
    EXPECT_EQ(y, 10);
    vgXform* q = vgXformMult(s, r);          // shift, then rotate
    x = 10, y = 20;
    vgXformPoint(q, &x, &y);
    // Shifting first gives (110, 20). Rotating that gives (-20, 110).
    EXPECT_EQ(x, -20);
    EXPECT_EQ(y, 110);
    EXPECT_EQ(vgXformGetRotation(q), 90);
    // The mirrored second operand turns the rotations against each other.
    vgXform* m = vgXformMultFree(vgXformRotate(30), vgXformGetXform(vgXOrientMx90));
    // With the mirrored Mx90 applied after a 30° turn, the result is 90 - 30 = 60, and the product
    // is mirrored.
    EXPECT_EQ(vgXformGetRotation(m), 60);
    EXPECT_TRUE(vgXformGetMirrored(m));
    for (vgXform* t : {r, s, p, q, m}) vgXformFree(t);
}

TEST(vgXform, Inversion) {
    vgXform* r = vgXformRotate(90);
    vgXform* i = vgXformInvert(r);
    // The inverse of a 90° turn is the 270° matrix.
    EXPECT_EQ(matrix(i), "0 -1 1 0");
    EXPECT_EQ(vgXformGetRotation(i), 270);
    EXPECT_EQ(matrix(r), "0 1 -1 0");        // the original is unchanged
    vgXformFree(i);
    vgXformFree(r);

    r = vgXformRotate(30);
    vgXformInvertInPlace(r);
    // After inversion the 30° transform reports rotation 0 and counts as square.
    EXPECT_EQ(vgXformGetRotation(r), 0);     // no orientation matches
    EXPECT_TRUE(vgXformIsSquare(r));
    vgXformFree(r);

    vgXform* s = vgXformScale(2.0);
    i = vgXformInvert(s);
    // The scale field is carried over unchanged; only the matrix entries become 1/2.
    EXPECT_EQ(vgXformGetScale(i), 2.0);
    EXPECT_EQ(i->a, 0.5);
    vgXformFree(i);
    vgXformFree(s);

    // A transform and its inverse give the point back.
    vgXform* c = vgXformCreate(17, -40, 270, 1, 4.0);
    i = vgXformInvert(c);
    int32_t x = 12, y = -9;
    vgXformPoint(c, &x, &y);
    vgXformPoint(i, &x, &y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, -9);
    vgXformFree(i);
    vgXformFree(c);
}

TEST(vgXform, SingularInversionFails) {
    vgXform* z = vgXformScale(0.0);
    // Purging empties the free list first, so the free count afterwards counts only the record
    // released by the failed inversion.
    vgXformPurge();
    vgTestFailure f = vgTestFail([&] { vgXformFree(vgXformInvert(z)); });
    EXPECT_EQ(f.number, 0);
    EXPECT_EQ(f.tool, "vcore");
    EXPECT_NE(f.text.find("singular"), std::string::npos) << f.text;
    EXPECT_NE(f.text.find("scale=0.000000"), std::string::npos) << f.text;
    EXPECT_EQ(vgXformFreeCount(), 1);        // the record made for it went back
    std::string was = text(z);
    // A failed in-place inversion leaves z unchanged; the formatted text is identical before and
    // after.
    EXPECT_EQ(vgTestFail([&] { vgXformInvertInPlace(z); }).number, 0);
    EXPECT_EQ(text(z), was);
    vgXformFree(z);
}

TEST(vgXform, SaturatingConversions) {
    vgXform* s = vgXformScale(1e10);
    int32_t x = 1, y = -1;
    vgXformPoint(s, &x, &y);
    // 1e10 and -1e10 fall outside int32, so the results clamp to INT32_MAX and INT32_MIN.
    EXPECT_EQ(x, INT32_MAX);
    EXPECT_EQ(y, INT32_MIN);
    int32_t cx = 0, cy = 0, r = 3;
    vgXformCircle(s, &cx, &cy, &r);
    // The radius 3 × 1e10 saturates in the same way.
    EXPECT_EQ(r, INT32_MAX);
    // A translation out of range saturates in the product.
    vgXform* t = vgXformShift(INT32_MAX, INT32_MIN);
    vgXform* p = vgXformMult(t, s);
    EXPECT_EQ(p->tx, INT32_MAX);
    EXPECT_EQ(p->ty, INT32_MIN);
    // NaN maps to INT32_MAX. Finite values are truncated toward zero: -2147483648.9 becomes
    // INT32_MIN, and -2.9 becomes -2.
    EXPECT_EQ(vgXformSat(NAN), INT32_MAX);
    EXPECT_EQ(vgXformSat(-2147483648.9), INT32_MIN);
    EXPECT_EQ(vgXformSat(-2.9), -2);
    for (vgXform* v : {s, t, p}) vgXformFree(v);
}

TEST(vgXform, ApplicationForms) {
    vgXform* r = vgXformGetXform(vgXOrientRot90);
    int32_t x1 = 1, y1 = 2, x2 = 5, y2 = 9;
    vgXformBox(r, &x1, &y1, &x2, &y2);
    // The corners (1, 2) and (5, 9) turn into (-2, 1) and (-9, 5). The box is then reordered so
    // that x1 ≤ x2 and y1 ≤ y2.
    EXPECT_EQ(x1, -9);
    EXPECT_EQ(y1, 1);
    EXPECT_EQ(x2, -2);
    EXPECT_EQ(y2, 5);

    // Each point links to the next through its first field. A null link ends the polygon.
    vgXformPt pts[3] = {{&pts[1], 1, 0}, {&pts[2], 0, 1}, {nullptr, 2, 3}};
    vgXformPoly(r, pts);
    EXPECT_EQ(pts[0].x, 0);
    EXPECT_EQ(pts[0].y, 1);
    EXPECT_EQ(pts[2].x, -3);
    EXPECT_EQ(pts[2].y, 2);

    vgXform* c = vgXformCreate(10, 10, 90, 0, 2.5);
    int32_t cx = 1, cy = 0, rx = 3, ry = 5;
    vgXformEllipse(c, &cx, &cy, &rx, &ry);
    // The centre (1, 0) turns to (0, 1), scales to (0, 2.5) and shifts to (10, 12.5), which
    // truncates to 12.
    EXPECT_EQ(cx, 10);
    EXPECT_EQ(cy, 12);
    // The radii are multiplied by 2.5 and truncated: 3 gives 7.5, which becomes 7, and 5 gives
    // 12.5, which becomes 12.
    EXPECT_EQ(rx, 7);                        // not exchanged by the quarter turn
    EXPECT_EQ(ry, 12);
    vgXformFree(c);

    vgXform* k = vgXformRotate(45);
    vgXformSetScale(k, 3.0);                 // only a and d change
    EXPECT_EQ(k->a, 3.0);
    EXPECT_EQ(k->d, 3.0);
    EXPECT_NEAR(k->b, 0.70710678, 1e-6);
    EXPECT_NEAR(k->c, -0.70710678, 1e-6);
    vgXformFree(k);
    vgXformFree(r);
}

TEST(vgXform, StacksAndReferences) {
    EXPECT_EQ(vgXformPop(nullptr), nullptr);
    vgXform* base = vgXformShift(5, 0);
    // Pushing onto an empty stack makes a new record rather than reusing base, and the new record
    // has no link.
    vgXform* top = vgXformPush(nullptr, base);
    EXPECT_NE(top, base);
    EXPECT_EQ(top->link, nullptr);
    vgXform* r90 = vgXformGetXform(vgXOrientRot90);
    vgXform* second = vgXformPush(top, r90);  // r90 first, then the old top
    EXPECT_EQ(second->link, top);
    int32_t x = 1, y = 0;
    vgXformPoint(second, &x, &y);
    // The point (1, 0) turns to (0, 1), and the shift by 5 then gives (5, 1).
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(vgXformPop(second), top);
    EXPECT_EQ(top->refCount, 1);             // the link was borrowed
    EXPECT_EQ(vgXformPop(top), nullptr);
    vgXformFree(base);
    vgXformFree(r90);

    // Twenty references, then nineteen frees: still in use.
    vgXform* t = vgXformRotate(10);
    // Together with the reference from creation, this makes 20 references.
    for (int i = 0; i < 19; i++) vgXformRef(t);
    for (int i = 0; i < 19; i++) vgXformFree(t);
    EXPECT_EQ(t->refCount, 1);
    int free = vgXformFreeCount();
    vgXformFree(t);
    EXPECT_EQ(vgXformFreeCount(), free + 1);
    vgXform* again = vgXformScale(1.5);      // taken from the free list
    // A freed record is handed out again by the next allocation, so `again` is the same record as
    // t.
    EXPECT_EQ(again, t);
    EXPECT_EQ(vgXformFreeCount(), free);
    EXPECT_EQ(again->refCount, 1);
    vgXformFree(again);
    vgXformPurge();
    EXPECT_EQ(vgXformFreeCount(), 0);
}

// A push is the product of the pushed transform and the old top, field for
// field, whichever path makes it; a pop gives the level back to the free
// list only with its last reference.
TEST(vgXform, PushIsTheProductOnTheOldTop) {
    struct {
        const char* name;
        vgXform* x;
        vgXform* top;
    } cases[] = {
        {"shift on shift", vgXformShift(3, 4), vgXformShift(10, -20)},
        {"wrapping shift", vgXformShift(INT32_MAX, 1), vgXformShift(5, INT32_MIN)},
        {"zero shift", vgXformShift(0, 0), vgXformShift(7, 8)},
        {"rotation on shift", vgXformRotate(90), vgXformShift(1, 2)},
        {"shift on mirrored", vgXformShift(1, 2), vgXformCreate(5, 5, 30, 1, 2.0)},
        {"scale on scale", vgXformScale(2.0), vgXformScale(3.0)},
    };
    for (auto& c : cases) {
        // The product takes its scale from the first operand, so giving x an unusual scale shows
        // which operand the result followed.
        c.x->scale = 1.25;                   // the copy keeps the pushed one's fields
        vgXform* product = vgXformMult(c.x, c.top);
        vgXformFree(vgXformCopy(c.x));       // a record waits on the free list
        vgXform* level = vgXformPush(c.top, c.x);
        EXPECT_EQ(text(level), text(product)) << c.name;
        EXPECT_EQ(level->packed, product->packed) << c.name;
        EXPECT_EQ(level->scale, product->scale) << c.name;
        EXPECT_EQ(level->link, c.top) << c.name;
        EXPECT_EQ(level->refCount, 1) << c.name;

        int free = vgXformFreeCount();
        // The extra reference means the first pop only drops a count; the free count stays the
        // same until the second pop.
        vgXformRef(level);                   // held elsewhere: the pop keeps it
        EXPECT_EQ(vgXformPop(level), c.top) << c.name;
        EXPECT_EQ(level->refCount, 1) << c.name;
        EXPECT_EQ(vgXformFreeCount(), free) << c.name;
        EXPECT_EQ(vgXformPop(level), c.top) << c.name;
        EXPECT_EQ(vgXformFreeCount(), free + 1) << c.name;
        EXPECT_EQ(c.top->refCount, 1) << c.name;   // the link was borrowed
        vgXform* again = vgXformPush(c.top, c.x);
        // The level released by the second pop is at the head of the free list, so the next push
        // reuses it.
        EXPECT_EQ(again, level) << c.name;   // taken from the free list
        EXPECT_EQ(text(again), text(product)) << c.name;
        EXPECT_EQ(again->packed, product->packed) << c.name;
        EXPECT_EQ(again->refCount, 1) << c.name;
        EXPECT_EQ(vgXformPop(again), c.top) << c.name;
        vgXformFree(product);
        vgXformFree(c.x);
        vgXformFree(c.top);
    }
}

TEST(vgXform, OrientationOutOfRangeFails) {
    vgXform* x = vgXformRotate(30);
    std::string was = text(x);
    for (int o : {8, 9, -1}) {
        // Valid orientations are 0 to 7. Indices 8, 9 and -1 fail with tool "vcore" and number 0,
        // and x is left unchanged.
        vgTestFailure f = vgTestFail([&] { vgXformSetXform(x, o); });
        EXPECT_EQ(f.tool, "vcore");
        EXPECT_EQ(f.number, 0);
        EXPECT_EQ(vgTestFail([&] { vgXformFree(vgXformGetXform(o)); }).number, 0);
    }
    EXPECT_EQ(text(x), was);
    // A refCount of 3 shows that vgXformSetXform rewrites only the transform fields. It is set
    // back to 1 so that one free releases the record.
    x->refCount = 3;
    vgXformSetXform(x, vgXOrientMx90);       // link and references stay
    EXPECT_EQ(x->refCount, 3);
    EXPECT_EQ(vgXformGetIndex(x), vgXOrientMx90);
    x->refCount = 1;
    vgXformFree(x);
}

TEST(vgXform, TextForm) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"[0 1 1 0] [3 -4] rot=270 scale=1 mirror=1",
         "[0.000000 1.000000 1.000000 0.000000] [3 -4] rot=270 scale=1.000000 mirror=1"},
        // Low 9 bits of the rotation, bit 0 of the mirror; the matrix unchecked.
        {"[2 0 0 2]   [0 0] rot=600 scale=5 mirror=2",
         "[2.000000 0.000000 0.000000 2.000000] [0 0] rot=88 scale=5.000000 mirror=0"},
        {"[1 0 0 1] [7 8] rot=0 scale=1 mirror=0 trailing",
         "[1.000000 0.000000 0.000000 1.000000] [7 8] rot=0 scale=1.000000 mirror=0"},
    };
    for (auto& c : cases) {
        vgXform* x = vgXformParse(c.in);
        EXPECT_EQ(text(x), c.out);
        EXPECT_EQ(x->refCount, 1);
        vgXformFree(x);
    }
    vgXform* s = vgXformParse("[1 0 0 1] [7 8] rot=0 scale=1 mirror=0");
    // Parsing sets the shift-only flag from the identity matrix, even though the translation (7,
    // 8) is nonzero.
    EXPECT_TRUE(shiftOnly(s));
    EXPECT_TRUE(vgXformIsSquare(s));
    vgXformFree(s);

    // The bad inputs are: empty text, a missing mirror, an empty mirror value, a translation of
    // 2^32 (beyond int32), an oversized rotation, and the wrong brackets.
    for (const char* bad : {"", "[1 0 0 1] [7 8] rot=0 scale=1", "[1 0 0 1] [7 8] rot=0 scale=1 mirror=",
                            "[1 0 0 1] [4294967296 0] rot=0 scale=1 mirror=0",
                            "[1 0 0 1] [0 0] rot=99999999999 scale=1 mirror=0", "(1 0 0 1)"}) {
        vgTestFailure f = vgTestFail([&] { vgXformFree(vgXformParse(bad)); });
        EXPECT_EQ(f.tool, "vcore") << bad;
        EXPECT_EQ(f.number, 0) << bad;
        EXPECT_EQ(f.text, std::string("Invalid xform: ") + bad);
    }
    // Through the typespec: text in, copy takes a reference, free drops it.
    qxWord word = reinterpret_cast<qxWord>("[1 0 0 1] [1 2] rot=0 scale=1 mirror=0");
    qxTypeConvert(qxStringVT, vgXformVT, &word);
    qxWord value = qxTypeReturnDataV;
    const qxTypeBase* base = vgXformVT->base;
    // copyValue returns the same pointer and adds a reference.
    EXPECT_EQ(base->copyValue(value, vgXformVT->params), value);
    EXPECT_EQ(reinterpret_cast<vgXform*>(value)->refCount, 2);
    std::string out;
    base->toString(&value, vgXformVT->params, emitTo, &out);
    EXPECT_EQ(out, "[1.000000 0.000000 0.000000 1.000000] [1 2] rot=0 scale=1.000000 mirror=0");
    // The two frees balance the reference from the parse and the one from copyValue.
    base->freeValue(value, vgXformVT->params);
    base->freeValue(value, vgXformVT->params);
}
