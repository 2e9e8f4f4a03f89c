// vspHatchTest.cc -- the hatch-line families, the fill-style maps and the
// order of edge crossings along a hatch line.

#include "vspHatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every test starts with the tables built by vsp_stk_init and ends with them freed, so no test
// sees another's tables.
struct vspHatch : testing::Test {
    void SetUp() override { vsp_stk_init(); }
    void TearDown() override { vsp_stk_free(); }
};

// A second vsp_stk_init while the tables exist keeps the same horifield pointer, so the tables are
// built once; after vsp_stk_free they are built again.
TEST_F(vspHatch, TablesBuiltOnceWithTheirValues) {
    vspLineFamily* first = horifield;
    vsp_stk_init();
    EXPECT_EQ(horifield, first);
    // Expected coefficients a, c and d of a family, its number, and the number of the family it is
    // paired with: 0 pairs with 1 and 2 pairs with 3.
    struct Row {
        vspLineFamily* f;
        double a, c, d;
        int number, paired;
    };
    for (const Row& r : {Row{horifield, 0, 1, 0, 0, 1}, Row{vertfield, 0, 0, 1, 1, 0},
                         Row{m45field, 1, 0, -1, 2, 3}, Row{m135field, 0, 1, -1, 3, 2}}) {
        EXPECT_EQ(r.f->a, r.a);
        EXPECT_EQ(r.f->c, r.c);
        EXPECT_EQ(r.f->d, r.d);
        EXPECT_EQ(r.f->s, 0.25);
        // The five other coefficients are expected to sum to zero.
        EXPECT_EQ(r.f->b + r.f->e + r.f->f + r.f->g + r.f->h, 0.0);
        EXPECT_EQ(r.f->family, r.number);
        EXPECT_EQ(r.f->paired, r.paired);
    }
    // Every fill style maps to 4 except the eleven listed styles, which take the second number of
    // their pair.
    std::vector<int> map(stkmap, stkmap + VSP_FILL_STYLES);
    std::vector<int> want(VSP_FILL_STYLES, 4);
    int changed[][2] = {{1, 12}, {2, 3}, {3, 2}, {5, 3}, {6, 2}, {7, 0},
                        {8, 1},  {9, 6}, {10, 6}, {11, 7}, {12, 7}};
    for (auto& c : changed) want[c[0]] = c[1];
    EXPECT_EQ(map, want);
    // The gap map is 1 only for styles 3, 5, 9 and 11.
    for (int i = 0; i < VSP_FILL_STYLES; i++) {
        EXPECT_EQ(vspFillGapMap[i], i == 3 || i == 5 || i == 9 || i == 11 ? 1 : 0) << i;
    }
    vsp_stk_free();
    EXPECT_EQ(stkmap, nullptr);
    vsp_stk_init();
    EXPECT_EQ(stkmap[1], 12);
}

TEST_F(vspHatch, InterceptsByKind) {
    struct Case {
        int kind;
        double want;
    } cases[] = {{1, 7}, {2, 3}, {3, 10 + 4}, {4, 10 + 10}, {5, -1}};
    for (const Case& c : cases) {
        vspFillContext ctx{c.kind, 10.0};
        double v = -1;
        // With base 10 and the values 3 and 7, kinds 1 to 4 give the expected intercepts; kind 5
        // leaves v at its -1.
        vsp_findintercept(&ctx, 3, 7, &v);
        EXPECT_EQ(v, c.want) << c.kind;
    }
}

// Items at x positions along a vertical-family line (kind 2: the x).
vspEdgeItem item(double x, double dx = 0, int32_t line = 0) {
    // The item starts unlinked; its step dx decides ties with a node at the same x.
    return vspEdgeItem{nullptr, {x, 0, line, dx, 1}};
}

std::vector<double> xs(vspEdgeItem* head) {
    std::vector<double> v;
    for (; head != nullptr; head = head->next) v.push_back(head->edge.x);
    return v;
}

// Six items added out of order come out in ascending x.
TEST_F(vspHatch, ListKeptInOrder) {
    vspFillContext ctx{2, 0};
    vspEdgeItem items[] = {item(5), item(1), item(9), item(3), item(7), item(0)};
    vspEdgeItem* head = nullptr;
    for (vspEdgeItem& i : items) vsp_add_one_tolist(&head, &i, &ctx, 0, 0);
    EXPECT_EQ(xs(head), (std::vector<double>{0, 1, 3, 5, 7, 9}));
}

TEST_F(vspHatch, StatusAndTies) {
    vspFillContext ctx{2, 0};
    vspEdgeItem last = item(5), notLast = item(5);
    vspEdgeItem other = item(8);
    notLast.next = &other;
    vspEdgeItem low = item(2), high = item(6);
    // 1 puts the item before the node; 2 puts it after a last node; 3 means after a node that has
    // a successor.
    EXPECT_EQ(vsp_getsstat(&low, &last, &ctx, 0, 0), 1);
    EXPECT_EQ(vsp_getsstat(&high, &last, &ctx, 0, 0), 2);
    EXPECT_EQ(vsp_getsstat(&high, &notLast, &ctx, 0, 0), 3);
    // Equal now: one step further decides; equal there too, the item goes first.
    vspEdgeItem tieRight = item(5, 1), tieLeft = item(5, -1), tieSame = item(5, 0);
    EXPECT_EQ(vsp_getsstat(&tieRight, &last, &ctx, 0, 0), 2);
    EXPECT_EQ(vsp_getsstat(&tieLeft, &last, &ctx, 0, 0), 1);
    EXPECT_EQ(vsp_getsstat(&tieSame, &last, &ctx, 0, 0), 1);
    // Advance: the node starting on line 0 at x 5 with step 2 is at 11 on line 3.
    vspEdgeItem moving = item(5, 2, 0), probe = item(10);
    EXPECT_EQ(vsp_getsstat(&probe, &moving, &ctx, 3, 1), 1);
    EXPECT_EQ(vsp_getsstat(&probe, &moving, &ctx, 3, 0), 2);
    // Ties inserted: ordered by where their edges go.
    vspEdgeItem a = item(4, 3), b = item(4, -3), c = item(4, 0);
    vspEdgeItem* head = nullptr;
    for (vspEdgeItem* i : {&a, &b, &c}) vsp_add_one_tolist(&head, i, &ctx, 0, 0);
    // Equal x values order by step: -3, then 0, then 3.
    EXPECT_EQ(head, &b);
    EXPECT_EQ(head->next, &c);
    EXPECT_EQ(head->next->next, &a);
}

}  // namespace
