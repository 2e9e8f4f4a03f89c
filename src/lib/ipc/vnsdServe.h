// vnsdServe.h -- the name server's record of the connected tools and its
// handling of what they send: registrations, look-ups, aliases, multicast.
//
// The server's own main loop reads the tools' streams; what goes back out
// (answers, deliveries) passes through a table of procedures, sockets by
// default, so that the handling can be driven without a network.

#pragma once

#include "vipcChan.h"
#include "vipcIsock.h"
#include "vipcMessage.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

struct vipcDsptch;

// One connected tool.
typedef struct vnsdTool {
    vipcChan* conn = nullptr;                  // its stream to us (not owned)
    std::vector<vipcChan*> chans;              // registered server channels (owned)
    std::vector<vipcDsptch*> entries;          // registered dispatch entries (owned)
    std::vector<std::pair<std::string, std::string>> aliases;
    vipcChan* msgConn = nullptr;               // our connection to its message channel
    bool answered = false;                     // its handshake answer has come
    bool overflowed = false;                   // too much waited for it: to be dropped
} vnsdTool;

// What the server does to the outside.
typedef struct vnsdProcs {
    // Sends an answer as one datagram to a reply channel's address.
    void (*reply)(const vipcIsockAddr* to, vipcMsg* m);
    // Opens a stream to a tool's message channel (registered as reg, an
    // Internet stream address); null when it cannot.
    vipcChan* (*connect)(vipcChan* reg, const vipcIsockAddr* at);
    // Writes a message on a stream connect opened; false when it failed.
    bool (*write)(vipcChan* chan, vipcMsg* m);
    // Closes a stream connect opened.
    void (*close)(vipcChan* chan);
    // The count of bytes waiting unread on a tool's stream.
    int (*unread)(vipcChan* conn);
} vnsdProcs;

extern const vnsdProcs vnsdSocketProcs;
extern const vnsdProcs* vnsdProcsV;      // the table in use, vnsdSocketProcs by default
extern std::vector<vnsdTool*> vnsdToolsV;
extern FILE* vnsdLogV;                   // the log, or null
extern time_t vnsdLastToolV;             // when the last tool went

void vnsdLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The log line of refused connections of a host (see vipcIsockRefusedFn):
// its first, or count more since its report at last.
std::string vnsdRefusedLine(const char* peer, long count, long last);
vnsdTool* vnsdToolOf(vipcChan* conn);
vnsdTool* vnsdToolAdd(vipcChan* conn);
void vnsdToolDrop(vnsdTool* t);
void vnsdTake(vnsdTool* t, vipcMsg* m);
void vnsdServeDeferred();
void vnsdDropOverflowed();
