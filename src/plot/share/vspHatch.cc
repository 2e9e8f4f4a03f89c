// vspHatch.cc -- the hatch-line families, the fill-style maps and the
// ordering of edge crossings along a hatch line.

#include "vspHatch.h"

#include "qxMem.h"

#include <initializer_list>

vspLineFamily* horifield;
vspLineFamily* vertfield;
vspLineFamily* m45field;
vspLineFamily* m135field;
int32_t* stkmap;
int32_t* vspFillGapMap;

/*
 * family --
 *     A new family record: c and d give its direction, s the gap.
 */
static vspLineFamily* family(double a, double c, double d, int32_t number, int32_t paired) {
    auto* f = static_cast<vspLineFamily*>(qxMemCalloc(1, sizeof(vspLineFamily), "vspHatch"));
    f->a = a;
    f->c = c;
    f->d = d;
    f->s = 0.25;
    f->family = number;
    f->paired = paired;
    return f;
}

/*
 * vsp_stk_init --
 *     Builds the four families and the two maps on the first call.
 */
void vsp_stk_init() {
    if (horifield != nullptr) return;
    horifield = family(0.0, 1.0, 0.0, 0, 1);
    vertfield = family(0.0, 0.0, 1.0, 1, 0);
    m45field = family(1.0, 0.0, -1.0, 2, 3);
    m135field = family(0.0, 1.0, -1.0, 3, 2);
    stkmap = static_cast<int32_t*>(qxMemCalloc(VSP_FILL_STYLES, sizeof(int32_t), "vspHatch"));
    vspFillGapMap =
        static_cast<int32_t*>(qxMemCalloc(VSP_FILL_STYLES, sizeof(int32_t), "vspHatch"));
    for (int i = 0; i < VSP_FILL_STYLES; i++) stkmap[i] = 4;
    static const int32_t styles[][2] = {{1, 12}, {2, 3}, {3, 2}, {5, 3}, {6, 2}, {7, 0},
                                        {8, 1},  {9, 6}, {10, 6}, {11, 7}, {12, 7}};
    for (const auto& s : styles) stkmap[s[0]] = s[1];
    for (int style : {3, 5, 9, 11}) vspFillGapMap[style] = 1;
}

/*
 * vsp_stk_free --
 *     Frees the six tables; a later vsp_stk_init builds them again.
 */
void vsp_stk_free() {
    for (vspLineFamily** f : {&horifield, &vertfield, &m45field, &m135field}) {
        qxMemFree(*f);
        *f = nullptr;
    }
    for (int32_t** m : {&stkmap, &vspFillGapMap}) {
        qxMemFree(*m);
        *m = nullptr;
    }
}

/*
 * vsp_findintercept --
 *     The position of (x, y) along the family's axis; other kinds leave
 *     value as it is.
 */
void vsp_findintercept(const vspFillContext* context, double x, double y, double* value) {
    switch (context->kind) {
    case 1: *value = y; break;
    case 2: *value = x; break;
    case 3: *value = context->offset + (y - x); break;
    case 4: *value = context->offset + (y + x); break;
    default: break;
    }
}

/*
 * vsp_getsstat --
 *     Where item goes against node: before it (1), after it when it is the
 *     last (2) or somewhere after it (3).  With advance, node's point is
 *     first moved along its edge to the hatch line.  Equal positions are
 *     compared one step further along both edges.
 */
int32_t vsp_getsstat(const vspEdgeItem* item, const vspEdgeItem* node,
                     const vspFillContext* context, int32_t line, int advance) {
    const vspEdge& ie = item->edge;
    const vspEdge& ne = node->edge;
    double nx = ne.x, ny = ne.y;
    if (advance) {
        double steps = double(line) - double(ne.line);
        nx += steps * ne.dx;
        ny += steps * ne.dy;
    }
    double iv = 0.0, nv = 0.0;
    vsp_findintercept(context, ie.x, ie.y, &iv);
    vsp_findintercept(context, nx, ny, &nv);
    bool before;
    if (iv != nv) {
        before = iv < nv;
    } else {
        vsp_findintercept(context, ie.x + ie.dx, ie.y + ie.dy, &iv);
        vsp_findintercept(context, nx + ne.dx, ny + ne.dy, &nv);
        before = iv <= nv;
    }
    if (before) return 1;
    return node->next == nullptr ? 2 : 3;
}

/*
 * vsp_add_one_tolist --
 *     Links item into the list at head, kept in vsp_getsstat's order.
 */
void vsp_add_one_tolist(vspEdgeItem** head, vspEdgeItem* item, const vspFillContext* context,
                        int32_t line, int advance) {
    if (*head == nullptr) {
        item->next = nullptr;
        *head = item;
        return;
    }
    vspEdgeItem* after = nullptr;
    for (vspEdgeItem* node = *head; node != nullptr; node = node->next) {
        int32_t where = vsp_getsstat(item, node, context, line, advance);
        if (where == 1) {
            item->next = node;
            if (after != nullptr) {
                after->next = item;
            } else {
                *head = item;
            }
            return;
        }
        if (where == 2) {
            item->next = nullptr;
            node->next = item;
            return;
        }
        after = node;
    }
}
