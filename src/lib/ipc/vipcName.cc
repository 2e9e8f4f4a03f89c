// vipcName.cc -- the name tables of the inter-tool layer.

#include "vipcName.h"

const char* const vipcCidStrV[CidLAST] = {
    "Unused",  "Broadcast", "Route",        "Obselete",      "Message",   "Reply",
    "Spawned subprocess", "Vexec", "Exec'd subprocess", "Wdir_ipc fifo", "Temporary",
    "Raw String"};

const char* const vipcEndpntStrV[8] = {
    "Unknown end point type", "Internet socket", "Unix Domain socket", "Fifo",
    "Pseudo Terminal",        "File",            "Standard I/O",       "Spawned subprocess"};

const char* const vipcModeStrV[3] = {"Server", "Client", "Read/Write"};

const char* vipcCidName(int cid) {
    if (cid == CidANY) return "Any Channel Id";
    if (cid > 0 && cid < CidLAST) return vipcCidStrV[cid];
    return "Unknown Channel Id";
}
