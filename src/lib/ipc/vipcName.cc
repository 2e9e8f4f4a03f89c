// vipcName.cc -- the name tables of the inter-tool layer.

#include "vipcName.h"

#include "qxCvt.h"
#include "qxStr.h"
#include "qxSym.h"

#include <cstdlib>
#include <cstring>

// Indexed by channel id. vipcCidName reads only rows 1 to 11, so the text of row 0 never reaches
// the printed forms through it.
const char* const vipcCidStrV[CidLAST] = {
    "Unused",  "Broadcast", "Route",        "Obselete",      "Message",   "Reply",
    "Spawned subprocess", "Vexec", "Exec'd subprocess", "Wdir_ipc fifo", "Temporary",
    "Raw String"};

// Row 0 is the text for a type outside 1 to 7.
const char* const vipcEndpntStrV[8] = {
    "Unknown end point type", "Internet socket", "Unix Domain socket", "Fifo",
    "Pseudo Terminal",        "File",            "Standard I/O",       "Spawned subprocess"};

const char* const vipcModeStrV[3] = {"Server", "Client", "Read/Write"};

// Id 0 is tested before the table because row 0 holds a different text. Negative ids and ids from
// 12 up fall through to the unknown text.
const char* vipcCidName(int cid) {
    if (cid == CidANY) return "Any Channel Id";
    if (cid > 0 && cid < CidLAST) return vipcCidStrV[cid];
    return "Unknown Channel Id";
}

// Row texts are the message ids of the text interface. vitcTransOldToNewMsgID returns them and the
// index maps them back. Several rows share "Unused", so only one of those ids comes back from that
// text. Rows 19 and 20 are null, so their ids translate as decimal text both ways.
const char* const vipcMsgStrV[vipcMsgIdLAST] = {
    /*   0 */ "Unused",
    /*   1 */ "Acknowledgment",
    /*   2 */ "Unused",
    /*   3 */ "Negative Acknowledgment",
    /*   4 */ "Vnsd Update",
    /*   5 */ "Channel Registration",
    /*   6 */ "Channel Unregistration",
    /*   7 */ "Get Server Channel",
    /*   8 */ "Unused",
    /*   9 */ "Unused",
    /*  10 */ "Multicast Message Registration",
    /*  11 */ "Multicast Message Unregistration",
    /*  12 */ "Multicast Message",
    /*  13 */ "Ping",
    /*  14 */ "Execute",
    /*  15 */ "Set Log File Name",
    /*  16 */ "Get Log File Name",
    /*  17 */ "Set Log Level",
    /*  18 */ "Get Log Level",
    /*  19 */ nullptr,
    /*  20 */ nullptr,
    /*  21 */ "Unused",
    /*  22 */ "Connection Closed",
    /*  23 */ "Command Line",
    /*  24 */ "Generic Back Annotation",
    /*  25 */ "Wave Form Data",
    /*  26 */ "Get Selected",
    /*  27 */ "Set Selected",
    /*  28 */ "Interrupt",
    /*  29 */ "ToolStarted",
    /*  30 */ "ToolStopped",
    /*  31 */ "ToolStop",
    /*  32 */ "Send Channel List",
    /*  33 */ "Send Channel Reg List",
    /*  34 */ "Send Dispatch List",
    /*  35 */ "Send Dispatch Reg List",
    /*  36 */ "Channel Registration Update",
    /*  37 */ "Multicast Message Registration Update",
    /*  38 */ "Tool Status",
    /*  39 */ "Set Environment Variable",
    /*  40 */ "Macro Master Recorder",
    /*  41 */ "Macro Record Line to File",
    /*  42 */ "Macro Record Ack",
    /*  43 */ "Macro Record Nack",
    /*  44 */ "Macro Close",
    /*  45 */ "Macro Cmd Execute",
    /*  46 */ "Macro Cmd Exec Ack",
    /*  47 */ "Macro Cmd Exec Nack",
    /*  48 */ "Pong",
    /*  49 */ "Uptime",
    /*  50 */ "Timeup",
    /*  51 */ "Memory Dump",
    /*  52 */ "Macro Who's Master",
    /*  53 */ "Version",
    /*  54 */ "Channel Registration (no ack)",
    /*  55 */ "Fileid",
    /*  56 */ "Sim_Mode",
    /*  57 */ "Line_Number",
    /*  58 */ "Signal_Request",
    /*  59 */ "Signal_Reply",
    /*  60 */ "Break_Request",
    /*  61 */ "Break_Reply",
    /*  62 */ "End_Sig_Update",
    /*  63 */ "Lines_In_File",
    /*  64 */ "Marlowen_Graphics_Mode",
    /*  65 */ "Lines_Numbers",
    /*  66 */ "Reserved66",
    /*  67 */ "Reserved67",
    /*  68 */ "Reserved68",
    /*  69 */ "Reserved69",
    /*  70 */ "Reserved70",
    /*  71 */ "Reserved71",
    /*  72 */ "Reserved72",
    /*  73 */ "Reserved73",
    /*  74 */ "Reserved74",
    /*  75 */ "Reserved75",
    /*  76 */ "Reserved76",
    /*  77 */ "Reserved77",
    /*  78 */ "Reserved78",
    /*  79 */ "Reserved79",
    /*  80 */ "Reserved80",
    /*  81 */ "Reserved81",
    /*  82 */ "Reserved82",
    /*  83 */ "Reserved83",
    /*  84 */ "Reserved84",
    /*  85 */ "Route",
    /*  86 */ "Multicast Message Registration (no ack)",
    /*  87 */ "Multicast Message Unregistration (no ack)",
    /*  88 */ "Channel Unregistration (no ack)",
    /*  89 */ "Channel Unregistration (remote)",
    /*  90 */ "Channel Registration (remote)",
    /*  91 */ "Talk",
    /*  92 */ "Set idle timer",
    /*  93 */ "Get idle timer",
    /*  94 */ "Pennaril sheet changed",
    /*  95 */ "Initiate incremental wire list",
    /*  96 */ "Incremental wire list complete",
    /*  97 */ "ToolStart",
    /*  98 */ "QX Highlight",
    /*  99 */ "QX Property display",
    /* 100 */ "QX Property display ack",
    /* 101 */ "QX Property display nack",
    /* 102 */ "QX Property get",
    /* 103 */ "QX Property get ack",
    /* 104 */ "QX Property get nack",
    /* 105 */ "QX Place package",
    /* 106 */ "QX Place package ack",
    /* 107 */ "QX Place package nack",
    /* 108 */ "QX Route nets",
    /* 109 */ "QX Route nets ack",
    /* 110 */ "QX Route nets nack",
    /* 111 */ "CFI Highlight",
    /* 112 */ "CFI Property display",
    /* 113 */ "CFI Property display ack",
    /* 114 */ "CFI Property display nack",
    /* 115 */ "CFI Property get",
    /* 116 */ "CFI Property get ack",
    /* 117 */ "CFI Property get nack",
    /* 118 */ "CFI Place package",
    /* 119 */ "CFI Place package ack",
    /* 120 */ "CFI Place package nack",
    /* 121 */ "CFI Route nets",
    /* 122 */ "CFI Route nets ack",
    /* 123 */ "CFI Route nets nack",
    /* 124 */ "Get highest net",
    /* 125 */ "Get refdes of component",
    /* 126 */ "Macro cross-process start",
    /* 127 */ "Macro cross-process end",
    /* 128 */ "Exec stdin data",
    /* 129 */ "Exec stdout data",
    /* 130 */ "Exec stderr data",
    /* 131 */ "Name Path to Uid Path",
    /* 132 */ "Select",
    /* 133 */ "Get Selected Component from Pennaril - Reply to Carbeck",
    /* 134 */ "Read or ReadReplace Pennaril Schematic",
    /* 135 */ "Save Pennaril Schematic if Modified",};

// Indexed by tool id. Rows 15 and 16 are null and translate as decimal text. Row 0 is never
// returned, because id 0 becomes "*" and "*" becomes 0 through atoi.
const char* const vipcTidStrV[vipcTidLAST] = {
    /*  0 */ "Unused",
    /*  1 */ "Vnsd",
    /*  2 */ "Vipctool",
    /*  3 */ "Ashcombelin",
    /*  4 */ "Pennaril",
    /*  5 */ "Gostrel",
    /*  6 */ "Harrowick",
    /*  7 */ "Drumsolet",
    /*  8 */ "Tamsworn",
    /*  9 */ "Murrowind",
    /* 10 */ "Sollaver",
    /* 11 */ "Tolsey",
    /* 12 */ "Pelm",
    /* 13 */ "TstServ",
    /* 14 */ "TstClnt",
    /* 15 */ nullptr,
    /* 16 */ nullptr,
    /* 17 */ "Dellbrink",
    /* 18 */ "Vload",
    /* 19 */ "Vexec",
    /* 20 */ "Quorrish",
    /* 21 */ "Vipctst",
    /* 22 */ "Example",
    /* 23 */ "Statechart Editor",
    /* 24 */ "Graphical core test utility",
    /* 25 */ "Wdir_ipc fifo translator",
    /* 26 */ "Carbeck",
    /* 27 */ "Talk",
    /* 28 */ "Navigator",
    /* 29 */ "Cfitrans",
    /* 30 */ "Cfitst",
    /* 31 */ "Board Layout",
    /* 32 */ "Wire List Generator",
    /* 33 */ "Fenmoral Daemon",
    /* 34 */ "Trindale",
    /* 35 */ "Rule Checker",
    /* 36 */ "Ottering",
    /* 37 */ "Dynamic Tester",
    /* 38 */ "Code Generator",
    /* 39 */ "reserved39",
    /* 40 */ "reserved40",
    /* 41 */ "reserved41",
    /* 42 */ "reserved42",
    /* 43 */ "Bramsley",};

namespace {

// An index from the texts of rows 1..count-1 to their ids, built on first
// need; a later row replaces an earlier one of the same text.
qxSymTable* vipcName_Index(qxSymTable*& index, const char* const* rows, int count) {
    // The caller's pointer is set here, so every later call with the same pointer reuses the table
    // instead of building it again. Row 0 and null rows are never stored.
    if (!index) {
        index = qxSymCreate(503, qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymStCpy, qxSymStFree);
        // A missing text now fetches as 0. Since no row 0 is stored, a 0 from qxSymFetch always
        // means not found, which vipcName_Lookup depends on.
        qxSymNotFoundValue(index, 0);
        for (int id = 1; id < count; ++id)
            if (rows[id]) qxSymStore(index, rows[id], static_cast<qxWord>(id));
    }
    return index;
}

// One index per table, null until the first text-to-id translation of its kind.
qxSymTable* vipcName_MsgIndexV = nullptr;
qxSymTable* vipcName_TidIndexV = nullptr;

// The last texts looked up in an index and their ids: a message and its
// contexts name the same few ids again and again.
struct RecentIds {
    // Slots hold only texts shorter than 48 bytes, with their terminator. A longer text is looked
    // up afresh on every call.
    char text[4][48];
    int id[4];
    // The slot to overwrite next, cycling 0, 1, 2, 3, 0, so the oldest entry goes first.
    int next;
};

// As namespace-scope objects they start zeroed: every slot is an empty text with id 0, and next is
// 0.
RecentIds vipcName_RecentMsgV, vipcName_RecentTidV;

// Checks the four recent slots first, then the index, then the leading number of the text. The
// result is cached either way. For example, "Ping" gives 13 from the index, "200" gives 200 and
// "7x" gives 7 from atoi, and "*" gives 0.
int vipcName_Lookup(qxSymTable* index, RecentIds& recent, const char* text) {
    // A null text is treated as the empty text. The index never holds it, so it comes out as
    // atoi's 0.
    if (!text) text = "";
    for (int i = 0; i < 4; ++i) {
        // Comparing the first characters skips most strcmp calls.
        if (recent.text[i][0] == text[0] && std::strcmp(recent.text[i], text) == 0) return recent.id[i];
    }
    qxWord found = qxSymFetch(index, text);
    // atoi covers texts that are not in the table, including decimal ids that
    // vitcTransOldToNewMsgID or vitcTransOldToNewToolID produced for unnamed rows.
    int id = found != 0 ? static_cast<int>(found) : std::atoi(text);
    size_t n = std::strlen(text);
    // The length must be at most 47 so that the text and its terminator fit in a 48-byte slot.
    if (n < sizeof recent.text[0]) {
        std::memcpy(recent.text[recent.next], text, n + 1);
        recent.id[recent.next] = id;
        recent.next = (recent.next + 1) % 4;
    }
    return id;
}

}  // namespace

// Null rows and ids outside 1 to 135, such as 19, -1 or 136, come back as decimal text like "136".
const char* vitcTransOldToNewMsgID(int mid) {
    if (mid > 0 && mid < vipcMsgIdLAST && vipcMsgStrV[mid]) return vipcMsgStrV[mid];
    return qxCvtIntStr(mid);
}

// Id 0 is tested before the table, so the text of row 0 is never returned.
const char* vitcTransOldToNewToolID(int tid) {
    if (tid == 0) return "*";
    if (tid > 0 && tid < vipcTidLAST && vipcTidStrV[tid]) return vipcTidStrV[tid];
    return qxCvtIntStr(tid);
}

// The first call builds the message index. Later calls reuse it and the recent-id cache.
int vitcTransNewToOldMsgID(const char* mid) {
    return vipcName_Lookup(vipcName_Index(vipcName_MsgIndexV, vipcMsgStrV, vipcMsgIdLAST),
                           vipcName_RecentMsgV, mid);
}

int vitcTransNewToOldToolID(const char* tid) {
    return vipcName_Lookup(vipcName_Index(vipcName_TidIndexV, vipcTidStrV, vipcTidLAST),
                           vipcName_RecentTidV, tid);
}
