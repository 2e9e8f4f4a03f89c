// qxDufsB.h -- portable binary files: numbers written in the writer's own
// layout, converted to the reader's layout on reading.
//
// Every file starts with a 2-byte header: the version 1 and the layout
// flags of the writer.  The writer always declares the flags 0x85 (valid,
// most significant byte first, 4-byte int and long, 2-byte short, 4- and
// 8-byte reals) and writes numbers as they lie in its memory; a reader
// compares the flags with the same 0x85, reverses the bytes of every
// number of a file whose byte-order bit differs, and widens or narrows
// integers of other widths.  A file is therefore read correctly on a host
// of the same byte order as its writer; files do not move between hosts of
// different byte order.
//
// Positions (qxDufsBFtell, qxDufsBFseek, qxDufsBRewind) hide the header:
// offset 0 is the first data byte.
//
// Failures: a bad handle, a null argument, an unknown mode and an
// over-long string throw qxExPreCond; a header that cannot be used and a
// value that does not fit its local width throw qxExFailed (messages
// 1300-1320 of "qxlib").  A file that cannot be opened, or whose header
// cannot be read or written, gives a null handle.

#pragma once

#include "qxlib.h"

#include <cstdint>
#include <cstdio>

// Layout flags of the header byte.
enum {
    qxDufsBMsbFirst = 0x01,     // numbers most significant byte first
    qxDufsBLong8 = 0x02,        // long integers are 8 bytes
    qxDufsBIntShift = 2,        // int size = 2 << ((flags >> 2) & 3)
    qxDufsBShort4 = 0x10,       // short integers are 4 bytes
    qxDufsBFloat8 = 0x20,       // single reals are 8 bytes
    qxDufsBDouble16 = 0x40,     // double reals are 16 bytes
    qxDufsBValid = 0x80,        // the header is valid
    qxDufsBLocalFlags = 0x85    // what every writer declares
};

// Value kinds of qxDufsBRead and the local type each one fills.
enum {
    qxDufsBRaw = 0,             // bytes, unconverted
    qxDufsBShort = 1,           // int16_t
    qxDufsBInt = 2,             // int32_t
    qxDufsBInt2 = 3,            // int32_t
    qxDufsBLong = 4,            // int32_t: a long of the file format is 4 bytes
    qxDufsBFloat = 5,           // float
    qxDufsBDouble = 6,          // double
    qxDufsBString = 7           // one length byte and that many bytes; the
                                // buffer needs 256 bytes
};

#define QX_DUFSB_MAGIC 0x01234567u

// A handle: the stream and what the writer's layout needs on reading.
typedef struct qxDufsBFile {
    FILE* stream;           // the open stream
    char* path;             // managed copy; null for a handle on a stream
    uint32_t magic;         // QX_DUFSB_MAGIC while the handle is valid
    int convert;            // any of the "differs" fields below is set
    int swap;               // the writer's byte order differs
    int longSize;           // writer's long size, 4 or 8
    int longDiffers;
    int intSize;            // writer's int size, 2, 4, 8 or 16
    int intDiffers;
    int shortSize;          // writer's short size, 2 or 4
    int shortDiffers;
    int floatSize;          // writer's single-real size (always 4)
    int floatDiffers;
    int doubleSize;         // writer's double-real size (always 8)
    int doubleDiffers;
    int valid;              // the header's valid bit
    int mode;               // 1 "r", 2 "w", 3 "w+"
    long base;              // stream position of the first data byte
} qxDufsBFile;

void BIDIsValid(qxDufsBFile* handle);

qxDufsBFile* qxDufsBFopen(const char* path, const char* mode);
qxDufsBFile* qxDufsBSetup(FILE* stream, const char* mode);
void qxDufsBFclose(qxDufsBFile* handle);

size_t qxDufsBWrite(qxDufsBFile* handle, const void* buffer, size_t count, size_t size);
int qxDufsBWriteString(qxDufsBFile* handle, const char* text);
size_t qxDufsBRead(qxDufsBFile* handle, void* buffer, size_t count, int kind, int isSigned);

long qxDufsBFtell(qxDufsBFile* handle);
int qxDufsBFseek(qxDufsBFile* handle, long offset, int whence);
void qxDufsBRewind(qxDufsBFile* handle);
FILE* qxDufsBGetFD(qxDufsBFile* handle);
