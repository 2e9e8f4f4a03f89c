// vgDPolyTest.cc -- device polygons without a server: growth, the pool,
// access by index and its failure.

#include <gtest/gtest.h>

#include "vgDPoly.h"
#include "vgTestUtil.h"

#include "qxMem.h"

TEST(vgDPoly, GrowthPoolAndIndex) {
    vgTestUseBinDir();
    qxMemPurge();   // an empty pool to start from
    vgDPoly* p = vgDPolyCreate(0);
    EXPECT_EQ(p->capacity, 20);
    for (int i = 0; i < 20; i++) vgDPolyPoint(p, i, -i);
    EXPECT_EQ(p->capacity, 20);
    vgDPolyPoint(p, 100, 200);
    EXPECT_EQ(p->capacity, 40);
    EXPECT_EQ(vgDPolySize(p), 21);
    int x = 0, y = 0;
    vgDPolyGetPoint(p, 20, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    // Past the count but inside the buffer: the new half reads as zeros.
    vgDPolyGetPoint(p, 39, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    vgDPolySetPoint(p, 3, -7, 9);
    vgDPolyGetPoint(p, 3, &x, &y);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, 9);
    EXPECT_EQ(vgDPolySize(p), 21);
    vgDPolyReset(p);
    EXPECT_EQ(vgDPolySize(p), 0);
    EXPECT_EQ(p->capacity, 40);
    vgDPolyDestroy(p);

    // A pooled polygon keeps its capacity whatever is asked.
    qxMemPurge();
    vgDPoly* big = vgDPolyCreate(100);
    vgDPolyDestroy(big);
    vgDPoly* small = vgDPolyCreate(5);
    EXPECT_EQ(small, big);
    EXPECT_EQ(small->capacity, 100);
    EXPECT_EQ(vgDPolySize(small), 0);
    vgDPolyDestroy(small);

    // Index 5 of capacity 20 and count 3 reads the stale entry; 20 and -1 fail.
    qxMemPurge();
    EXPECT_EQ(vgD_PolyPooled(), 0);
    vgDPoly* q = vgDPolyCreate(20);
    vgDPolyPoint(q, 1, 1);
    vgDPolySetPoint(q, 5, 55, 66);
    vgDPolyGetPoint(q, 5, &x, &y);
    EXPECT_EQ(x, 55);
    for (int bad : {20, -1}) {
        vgTestFailure f = vgTestFail([&] { vgDPolyGetPoint(q, bad, &x, &y); });
        EXPECT_EQ(f.number, 1000) << bad;
        EXPECT_EQ(f.tool, "x");
        EXPECT_NE(f.text.find("Polygon point " + std::to_string(bad) +
                              " is outside the polygon's capacity of 20 points."),
                  std::string::npos)
            << f.text;
        f = vgTestFail([&] { vgDPolySetPoint(q, bad, 0, 0); });
        EXPECT_EQ(f.number, 1000) << bad;
    }
    // A point beyond 16 bits reads back truncated, as stored.
    vgDPolyPoint(q, 70000, -5);
    vgDPolyGetPoint(q, 1, &x, &y);
    EXPECT_EQ(x, 70000 - 65536);
    EXPECT_NE(q->wide, nullptr);
    vgDPolyDestroy(q);
    EXPECT_EQ(vgD_PolyPooled(), 1);
    qxMemPurge();
    EXPECT_EQ(vgD_PolyPooled(), 0);
}
