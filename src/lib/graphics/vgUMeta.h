// vgUMeta.h -- the metafile: a text file of drawing records written by a
// plotting viewport, read back into memory and replayed into a viewport.
//
// Records are one line each ("p" records span several), integers in "%d",
// the header's reals in "%f", double forms in "%.8g".  The writer checks
// nothing until vgUMetafileTerm, which reports any failed write.  The reader
// takes every number with overflow checks; a malformed file is the ordinary
// failure "Unable to parse metafile" (or "Invalid metafile userspace" for a
// missing or short "Z" line) of the tool "vcore".

#pragma once

#include "vgArc.h"
#include "vgUViewport.h"

#include <cstdio>
#include <initializer_list>

// The plot header the plot set-up hands to the writer (vspHeader.h).
struct vspHeader;

// A drawing record of a read metafile (array tag "GraphicsObject").
typedef struct vgUGraphicsObject {
    char kind;
    union {
        int32_t i[5];
        struct {
            vgArc* arc;
        } a;
        struct {
            int32_t* points;    // x, y pairs (tag "poly")
            int32_t count;
        } p;
        struct {
            char* text;
            int32_t x, y, angle, align;
        } t;
    };
} vgUGraphicsObject;

// A read metafile (allocation tag "vgUMetafile").
typedef struct vgUMetafile {
    vgUGraphicsObject* records;
    int32_t count;
    vgRect area;
} vgUMetafile;

void vgUMetaInit();
void vgUMetaMsgClose();
void vgUSetPlottingOn(vgUViewport* v);
void vgUSetPlottingOff(vgUViewport* v);
int vgUDoingPlotting(vgUViewport* v);
int vgUMetafileInit(vgUViewport* v, const vspHeader* header);
void vgUInitPlotInfo(vgUViewport* v, int all);
int vgUMetafileTerm(vgUViewport* v);
void vgUSetUser(vgUViewport* v, const vgRect* r);
void vgUChangeUserSpace(vgUViewport* v, double x1, double y1, double x2, double y2);
void vgUUseDoublePrec(vgUViewport* v, int flag);

vgUMetafile* vgUMetafileRead(const char* path);
vgUMetafile* vgU_MetafileParse(const char* data, size_t size);
vgUMetafile* vgU_MetafileParsePieces(const char* data, size_t size, size_t piece);
vgRect* vgUMetafileArea(vgUMetafile* m);
void vgUMetafileDisplay(vgUMetafile* m, vgUViewport* v);
void vgUMetafileDestroy(vgUMetafile* m);

// Writes the record "KIND V1 ... Vn" and a newline; with text, the text
// after the numbers and a space (the text records).
void vgU_MetaRecord(FILE* f, char kind, std::initializer_list<int32_t> values,
                    const char* text = nullptr);
// Writers of the polygon records: n pairs, 6 on the first line and 7 on
// each further one; the double form in pieces of 500 points.
void vgU_MetaPoly(FILE* f, const int32_t* xy, int n);
void vgU_MetaPolyD(FILE* f, const double* xy, int n);
