// vipcBuff.cc -- the per-channel output buffer ("itc_chan_buf"): a table of
// 67 slots keyed by the channel, each entry a list of 64 KB chunks and the
// write watch that exists exactly while data waits.

#include "vipcBuff.h"

#include "qxDlist.h"
#include "qxMem.h"
#include "vipcChan.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <malloc.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#define BUFF_SLOTS 67
#define BUFF_CHUNK 65536

typedef struct BuffChunk {
    int len;                    // bytes held
    int off;                    // first unsent byte
    char data[BUFF_CHUNK];
} BuffChunk;

typedef struct BuffEntry {
    struct BuffEntry* next;     // slot chain
    vipcChan* chan;
    qxDlistList* chunks;        // BuffChunk, oldest first
    qxWord watch;               // input id of the write watch, 0 when none
    int broken;                 // the peer has gone
    int chunksMost;             // the most chunks it has held at once
} BuffEntry;

// Chunks an entry must have held for its removal to hand the freed memory
// back to the system: a reader that stalled for a while must not leave
// the process at its high-water mark.
#define BUFF_TRIM_CHUNKS 16

static BuffEntry** buffTableV;   // BUFF_SLOTS chains, made on first use

int vipcFdNonBlock(int fd, int on) {
    int value = on;
    return ioctl(fd, FIONBIO, &value);
}

static BuffEntry** buffSlot(vipcChan* chan) {
    if (buffTableV == nullptr) {
        buffTableV = static_cast<BuffEntry**>(
            qxMemCalloc(BUFF_SLOTS, sizeof(BuffEntry*), "itc_chan_buf"));
    }
    return &buffTableV[(reinterpret_cast<uintptr_t>(chan) >> 4) % BUFF_SLOTS];
}

static BuffEntry* buffFind(vipcChan* chan) {
    if (buffTableV == nullptr) return nullptr;
    for (BuffEntry* e = *buffSlot(chan); e != nullptr; e = e->next) {
        if (e->chan == chan) return e;
    }
    return nullptr;
}

static void chunkFree(void* chunk, qxWord) {
    qxMemFlFree(chunk, sizeof(BuffChunk));
}

// Removes the channel's entry with its watch and chunks.
static void buffRemove(vipcChan* chan) {
    if (buffTableV == nullptr) return;
    for (BuffEntry** at = buffSlot(chan); *at != nullptr; at = &(*at)->next) {
        BuffEntry* e = *at;
        if (e->chan != chan) continue;
        *at = e->next;
        if (e->watch != 0) vipcEventDel(e->watch);
        qxDlistDestroyList(e->chunks, chunkFree, 0);
        bool trim = e->chunksMost >= BUFF_TRIM_CHUNKS;
        qxMemFree(e);
        if (trim) malloc_trim(0);
        return;
    }
}

/*
 * buffWriteReady --
 *     The write watch: drains the buffer without blocking; a peer that has
 *     gone drops what waits.
 */
static void buffWriteReady(qxWord data) {
    vipcChan* chan = reinterpret_cast<vipcChan*>(data);
    int fd = chan->endpnt->fd;
    vipcFdNonBlock(fd, 1);
    int state = vipcBufferWriteData(chan);
    vipcFdNonBlock(fd, 0);
    if (state == 2) buffRemove(chan);
}

void vipcBufferData(vipcChan* chan, const char* data, int length) {
    BuffEntry* e = buffFind(chan);
    if (e == nullptr) {
        e = static_cast<BuffEntry*>(qxMemCalloc(1, sizeof(BuffEntry), "itc_chan_buf"));
        e->chan = chan;
        e->chunks = qxDlistCreate();
        BuffEntry** slot = buffSlot(chan);
        e->next = *slot;
        *slot = e;
    }
    BuffChunk* last = static_cast<BuffChunk*>(qxDlistTail(e->chunks));
    while (length > 0) {
        if (last == nullptr || last->len == BUFF_CHUNK) {
            last = static_cast<BuffChunk*>(qxMemFlAlloc(sizeof(BuffChunk), "Ipc Buffer Chunk"));
            last->len = last->off = 0;
            qxDlistAddTail(e->chunks, last);
            e->chunksMost = std::max(e->chunksMost, int(e->chunks->count));
        }
        int take = length < BUFF_CHUNK - last->len ? length : BUFF_CHUNK - last->len;
        memcpy(last->data + last->len, data, size_t(take));
        last->len += take;
        data += take;
        length -= take;
    }
    if (e->watch == 0) {
        e->watch = vipcEventAdd(chan->endpnt->fd, ModeWRITE, buffWriteReady, qxWord(chan));
    }
}

int vipcBufferWriteData(vipcChan* chan) {
    BuffEntry* e = buffFind(chan);
    if (e == nullptr || qxDlistHead(e->chunks) == nullptr) {
        if (e != nullptr) buffRemove(chan);
        return 1;
    }
    if (e->broken) return 2;
    int fd = chan->endpnt->fd;
    BuffChunk* c;
    while ((c = static_cast<BuffChunk*>(qxDlistHead(e->chunks))) != nullptr) {
        // A socket whose peer has gone gives EPIPE, never SIGPIPE.
        ssize_t put = send(fd, c->data + c->off, size_t(c->len - c->off),
                           MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put < 0 && errno == ENOTSOCK) put = write(fd, c->data + c->off, size_t(c->len - c->off));
        if (put < 0) {
            if (errno == EINTR) continue;
            if (errno == EPIPE || errno == EIO) e->broken = 1;
            break;
        }
        c->off += int(put);
        if (c->off < c->len) break;
        qxDlistRemHead(e->chunks);
        chunkFree(c, 0);
    }
    if (e->broken) return 2;
    if (qxDlistHead(e->chunks) == nullptr) {
        buffRemove(chan);
        return 1;
    }
    return 0;
}

long vipcBufferPending(vipcChan* chan) {
    BuffEntry* e = buffFind(chan);
    if (e == nullptr) return 0;
    long n = 0;
    for (void* c = qxDlistHead(e->chunks); c != nullptr; c = qxDlistNxtElement(e->chunks)) {
        n += static_cast<BuffChunk*>(c)->len - static_cast<BuffChunk*>(c)->off;
    }
    return n;
}

void vipcBufferDestroy(vipcChan* chan) {
    buffRemove(chan);
}

void vipcRestoreIbuff() {
    if (buffTableV == nullptr) return;
    for (int i = 0; i < BUFF_SLOTS; i++) {
        while (buffTableV[i] != nullptr) buffRemove(buffTableV[i]->chan);
    }
    qxMemFree(buffTableV);
    buffTableV = nullptr;
}
