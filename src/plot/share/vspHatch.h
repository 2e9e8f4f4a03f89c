// vspHatch.h -- hatch fills on pen devices: the four families of parallel
// lines (horizontal, vertical, the two diagonals), the maps indexed by
// fill style, and the order that keeps the edge crossings of one hatch
// line sorted along it.

#pragma once

#include <cstdint>

typedef struct vspLineFamily {
    double a, b, c, d, e, f;
    int32_t n;
    double g, h, s;
    int32_t family;         // 0 horizontal, 1 vertical, 2 at 45, 3 at 135 degrees
    int32_t paired;         // the family at right angles
} vspLineFamily;

// What the order reads of a fill: the family kind (1 horizontal,
// 2 vertical, 3 at 45 and 4 at 135 degrees) and the diagonals' offset.
typedef struct vspFillContext {
    int32_t kind;
    double offset;
} vspFillContext;

// An edge of a filled area: where it starts, the hatch line it starts on
// and its step from one hatch line to the next.
typedef struct vspEdge {
    double x, y;
    int32_t line;
    double dx, dy;
} vspEdge;

typedef struct vspEdgeItem {
    struct vspEdgeItem* next;
    vspEdge edge;
} vspEdgeItem;

#define VSP_FILL_STYLES 32

extern vspLineFamily* horifield;
extern vspLineFamily* vertfield;
extern vspLineFamily* m45field;
extern vspLineFamily* m135field;
extern int32_t* stkmap;
extern int32_t* vspFillGapMap;

void vsp_stk_init();
void vsp_stk_free();
void vsp_findintercept(const vspFillContext* context, double x, double y, double* value);
// 1: item before node; 2: after node, the last; 3: after node, not the last.
int32_t vsp_getsstat(const vspEdgeItem* item, const vspEdgeItem* node,
                     const vspFillContext* context, int32_t line, int advance);
void vsp_add_one_tolist(vspEdgeItem** head, vspEdgeItem* item, const vspFillContext* context,
                        int32_t line, int advance);
