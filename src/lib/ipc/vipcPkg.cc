// vipcPkg.cc -- the script package "vipc": the older interface of the
// tool layer with integer message and tool ids, its constants, and the names
// of the codes of the layer's tables.

#include "vipcPkg.h"

#include "vipcChan.h"
#include "vipcCntx.h"
#include "vipcErr.h"
#include "vipcMsg.h"
#include "vipcName.h"
#include "vitc.h"
#include "vitcPkg.h"

#include "vscmCallback.h"
#include "vscmPkg.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmStr.h"
#include "vscmType.h"

#include "qxErrReport.h"
#include "qxEx.h"
#include "qxMem.h"
#include "qxStrBuf.h"

#include <string>

// The package cell is rooted by vipcRegisterCallbacks. Init binds variables into it, so that
// registration must come first.
vscmSexp vipcPackageV = nullptr;

// Every channel prints under this one fixed name.
static const char* chanFormat(vipcChan*) {
    return "Ipc channel";
}

// Channel cells copy their record with vipcChanCopy and free it with vipcChanDestroy.
static const qxTypePtrOps chanOps = {qxTypeAdapt<chanFormat>, qxTypeAdapt<vipcChanCopy>,
                                     qxTypeAdapt<vipcChanDestroy>};
constinit qxTypespec vipcChanTS = {"vipcChanVT", &qxPointerTB, &chanOps, 1};

// The message constants, in the order of the message table.
const vipcPkgConstant vipcPkgMsgConstV[] = {
    {"MsgACK", 1},
    {"MsgACK_QUE", 2},
    {"MsgNACK", 3},
    {"MsgUPDATE", 4},
    {"MsgCHAN_REG", 5},
    {"MsgCHAN_UNREG", 6},
    {"MsgCHAN_GET_SERVER", 7},
    {"MsgCHAN_GET_SERVER_QUE", 8},
    {"MsgCHAN_COMPLETE", 9},
    {"MsgMULTI_REG", 10},
    {"MsgMULTI_UNREG", 11},
    {"MsgMULTICAST", 12},
    {"MsgPING", 13},
    {"MsgEXEC", 14},
    {"MsgLOGFILE_SET", 15},
    {"MsgLOGFILE_GET", 16},
    {"MsgLOGLEVEL_SET", 17},
    {"MsgLOGLEVEL_GET", 18},
    {"MsgVNSD_DO_CONN", 21},
    {"MsgCONN_CLOSED", 22},
    {"MsgCMD", 23},
    {"MsgGBA", 24},
    {"MsgWFM", 25},
    {"MsgGSEL", 26},
    {"MsgSSEL", 27},
    {"MsgINTR", 28},
    {"MsgTOOLSTARTED", 29},
    {"MsgTOOL_START", 29},
    {"MsgTOOLSTOPPED", 30},
    {"MsgTOOL_STOP", 30},
    {"MsgTOOLSTOP", 31},
    {"MsgTOOL_QUIT", 31},
    {"MsgSEND_CHANLST", 32},
    {"MsgSEND_CHANREGLST", 33},
    {"MsgSEND_DSPTCHLST", 34},
    {"MsgSEND_DSPTCHREGLST", 35},
    {"MsgCHAN_UPDATE", 36},
    {"MsgMULTI_UPDATE", 37},
    {"MsgTOOL_STATUS", 38},
    {"MsgENV", 39},
    {"MsgMAC_MASTER", 40},
    {"MsgMAC_RECORD", 41},
    {"MsgMAC_RECORD_ACK", 42},
    {"MsgMAC_RECORD_NACK", 43},
    {"MsgMAC_CLOSE", 44},
    {"MsgMAC_EXEC", 45},
    {"MsgMAC_EXEC_ACK", 46},
    {"MsgMAC_EXEC_NACK", 47},
    {"MsgPONG", 48},
    {"MsgUPTIME", 49},
    {"MsgTIMEUP", 50},
    {"MsgMEM_DUMP", 51},
    {"MsgMAC_IS_MASTER", 52},
    {"MsgVERSION", 53},
    {"MsgCHAN_REG_NOACK", 54},
    {"MsgFILEID", 55},
    {"MsgSIM_MODE", 56},
    {"MsgLINE_NUMBER", 57},
    {"MsgSIGNAL_REQUEST", 58},
    {"MsgSIGNAL_REPLY", 59},
    {"MsgBREAK_REQUEST", 60},
    {"MsgBREAK_REPLY", 61},
    {"MsgEND_SIG_UPDATE", 62},
    {"MsgLINES_IN_FILE", 63},
    {"MsgMARLOWEN_GRAPHICS_MODE", 64},
    {"MsgLINES_NUMBERS", 65},
    {"MsgROUTE", 85},
    {"MsgMULTI_REG_NOACK", 86},
    {"MsgMULTI_UNREG_NOACK", 87},
    {"MsgCHAN_UNREG_NOACK", 88},
    {"MsgCHAN_UNREG_REMOTE", 89},
    {"MsgCHAN_REG_REMOTE", 90},
    {"MsgTALK", 91},
    {"MsgIDLE_TIMER_SET", 92},
    {"MsgIDLE_TIMER_GET", 93},
    {"MsgSHEET_CHANGED", 94},
    {"MsgINCR_WIRE_LIST", 95},
    {"MsgINCR_FILE_COMPLETE", 96},
    {"MsgTOOLSTART", 97},
    {"MsgQX_HIGHLIGHT", 98},
    {"MsgQX_PROP_DISP", 99},
    {"MsgQX_PROP_DISP_ACK", 100},
    {"MsgQX_PROP_DISP_NACK", 101},
    {"MsgQX_PROP_GET", 102},
    {"MsgQX_PROP_GET_ACK", 103},
    {"MsgQX_PROP_GET_NACK", 104},
    {"MsgQX_PLACE_PKG", 105},
    {"MsgQX_PLACE_PKG_ACK", 106},
    {"MsgQX_PLACE_PKG_NACK", 107},
    {"MsgQX_ROUTE_NETS", 108},
    {"MsgQX_ROUTE_NETS_ACK", 109},
    {"MsgQX_ROUTE_NETS_NACK", 110},
    {"MsgCFI_HIGHLIGHT", 111},
    {"MsgCFI_PROP_DISP", 112},
    {"MsgCFI_PROP_DISP_ACK", 113},
    {"MsgCFI_PROP_DISP_NACK", 114},
    {"MsgCFI_PROP_GET", 115},
    {"MsgCFI_PROP_GET_ACK", 116},
    {"MsgCFI_PROP_GET_NACK", 117},
    {"MsgCFI_PLACE_PKG", 118},
    {"MsgCFI_PLACE_PKG_ACK", 119},
    {"MsgCFI_PLACE_PKG_NACK", 120},
    {"MsgCFI_ROUTE_NETS", 121},
    {"MsgCFI_ROUTE_NETS_ACK", 122},
    {"MsgCFI_ROUTE_NETS_NACK", 123},
    {"MsgGET_HIGHEST_NET", 124},
    {"MsgGET_REFDES_OF_COMP", 125},
    {"MsgMAC_START_CP", 126},
    {"MsgMAC_END_CP", 127},
    {"MsgEXEC_STDIN", 128},
    {"MsgEXEC_STDOUT", 129},
    {"MsgEXEC_STDERR", 130},
    {"MsgNAMEPATH2UIDPATH", 131},
    {"MsgSELECT", 132}};
// Counts are taken from the arrays, so adding a row needs no other change. Aliases such as
// MsgTOOLSTARTED and MsgTOOL_START become separate variables with one value. Ids without a row,
// such as 19, 20 and 66 to 84, get no constant.
const size_t vipcPkgMsgConstN = sizeof vipcPkgMsgConstV / sizeof vipcPkgMsgConstV[0];

// The tool constants of the rows 1 to 34.
const vipcPkgConstant vipcPkgTidConstV[] = {
    {"TidVNSD", 1}, {"TidVIPCTOOL", 2}, {"TidASHCO", 3}, {"TidPENNA", 4}, {"TidGOST", 5},
    {"TidHARROW", 6}, {"TidDRUMSO", 7}, {"TidTAMSW", 8}, {"TidMURROW", 9}, {"TidSOLLA", 10},
    {"TidTOLSEY", 11}, {"TidPELM", 12}, {"TidTSTSERV", 13}, {"TidTSTCLNT", 14},
    {"TidDELLBR", 17}, {"TidVLOAD", 18}, {"TidVEXEC", 19}, {"TidQUORR", 20},
    {"TidVIPCTST", 21}, {"TidEXAMPLE", 22}, {"TidSGE", 23}, {"TidGTEST", 24},
    {"TidWDIR_IPC", 25}, {"TidCARB", 26}, {"TidTALK", 27}, {"TidNAVIGATOR", 28},
    {"TidCFITRANS", 29}, {"TidCFITST", 30}, {"TidBOARD", 31}, {"TidWIRELIST", 32},
    {"TidFENMORALD", 33}, {"TidTRINDALE", 34}};
// The table has 32 entries, not 34, because rows 15 and 16 have none.
const size_t vipcPkgTidConstN = sizeof vipcPkgTidConstV / sizeof vipcPkgTidConstV[0];

namespace {

using Constant = vipcPkgConstant;

// 0 stands for any and -1 for the default of each context field.
const Constant anyAndDefault[] = {
    {"GidANY", 0}, {"UidANY", 0}, {"FidANY", 0}, {"PidANY", 0}, {"CidANY", 0}, {"TidANY", 0},
    {"GidDFLT", -1}, {"UidDFLT", -1}, {"FidDFLT", -1}, {"PidDFLT", -1}, {"CidDFLT", -1},
    {"TidDFLT", -1}};

const Constant cidConstants[] = {
    {"CidBRD", 1}, {"CidROUTE", 2}, {"CidOBSOLETE2", 3}, {"CidMSG", 4}, {"CidREPLY", 5},
    {"CidSPAWN", 6}, {"CidVEXEC", 7}, {"CidEXEC", 8}, {"CidWDIR_IPC", 9}, {"CidTMP", 10},
    {"CidRAW_STR", 11}, {"CidLAST", 12}};

// Mode and log names share values by group, so ModeOPEN, ModeREAD, ModeSERVER and ModeEXITED are
// all 0. Each Flg value is a single bit, so several can be or'd into one word.
const Constant modeFlagLogConstants[] = {
    {"ModeOPEN", 0}, {"ModeCLOSE", 1}, {"ModeREAD", 0}, {"ModeWRITE", 1}, {"ModeEXCEPT", 2},
    {"ModeSERVER", 0}, {"ModeCLIENT", 1}, {"ModeRDWR", 2}, {"ModeEXITED", 0},
    {"ModeSIGNALED", 1}, {"ModeSTOPPED", 2}, {"ModeLAST", 3},
    {"FlgNULL", 0}, {"FlgVNSD", 0x1}, {"FlgMULTI", 0x2}, {"FlgDIRECT", 0x4},
    {"FlgBROADCAST", 0x8}, {"FlgCALL", 0x10}, {"FlgMANY", 0x20}, {"FlgCHAN_ARG", 0x40},
    {"FlgWAIT", 0x80}, {"FlgNOWAIT", 0x100}, {"FlgSTDIO", 0x200}, {"FlgSTDERR", 0x400},
    {"FlgNOECHO", 0x800}, {"FlgRAW", 0x1000}, {"FlgCSH", 0x2000}, {"FlgSINGLE", 0x4000},
    {"FlgNOTERM", 0x8000}, {"FlgRECORD", 0x10000}, {"FlgINC_SEQ_NUM", 0x20000},
    {"FlgREMOTE", 0x40000}, {"FlgFLUSH", 0x80000},
    {"LogOFF", 0}, {"LogFORCE", 0}, {"LogSTATEMENT", 1}, {"LogERROR", 1}, {"LogWARNING", 2},
    {"LogACTION", 3}, {"LogINFORMATION", 4}, {"LogDATA", 5}, {"LogDEBUG", 6},
    {"SUCCESS", 0}, {"FAILURE", -1}};

// Each row becomes an integer variable of the package under its name, in table order.
void bindInts(const Constant* rows, size_t n, vscmSexp package) {
    for (size_t i = 0; i < n; ++i) {
        qxWord value = rows[i].value;
        vscmRegisterVariable(rows[i].name, qxIntVT, &value, package);
    }
}

// The count is deduced from the array, so it cannot disagree with the table.
template <size_t N>
void bindInts(const Constant (&rows)[N], vscmSexp package) {
    bindInts(rows, N, package);
}

void bindInt(const char* name, long v, vscmSexp package) {
    qxWord value = v;
    vscmRegisterVariable(name, qxIntVT, &value, package);
}

// A null context is allowed, and Init binds CntxANY this way.
void bindCntx(const char* name, vipcCntx* c, vscmSexp package) {
    qxWord value = reinterpret_cast<qxWord>(c);
    vscmRegisterVariable(name, vipcCntxVT, &value, package);
}

// The argument word is taken as a context pointer without any check.
vipcCntx* cntxOf(qxWord w) {
    return reinterpret_cast<vipcCntx*>(w);
}

// String results are returned as qxStrCpy copies of the text.
void textResult(const char* text) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(qxStrCpy(text));
}

void valueResult(vscmSexp x) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(x);
}

// Naming the codes of the tables.
// One request for the server channel of the context's tool; the cell
// takes the new channel record over.
void fnChanGetServer(qxWord* a) {
    // The tool row is narrowed to int. When there is no server channel, the result is nil.
    vipcChan* chan = vipcChanGetServer(cntxOf(a[0]), int(a[1]));
    qxWord word = reinterpret_cast<qxWord>(chan);
    valueResult(chan != nullptr ? vscmTypespecCons(vipcChanVT, &word) : nullptr);
}

void fnMsgString(qxWord* a) {
    long id = long(a[0]);
    // Only rows 1 to vipcMsgIdLAST minus 1 that hold a name are read. Zero or a negative id gives
    // the unknown text.
    textResult(id >= 1 && id < vipcMsgIdLAST && vipcMsgStrV[id] ? vipcMsgStrV[id]
                                                                : "Unknown message type");
}

void fnTidString(qxWord* a) {
    long id = long(a[0]);
    // Zero is answered before the table is read, so row 0 is never read. TidDFLT, which is -1,
    // falls through to the unknown text.
    if (id == 0) return textResult("Any Tool Id");
    textResult(id >= 1 && id < vipcTidLAST && vipcTidStrV[id] ? vipcTidStrV[id]
                                                              : "Unknown Tool Id");
}

void fnCidString(qxWord* a) {
    textResult(vipcCidName(int(long(a[0]))));
}

void fnModeString(qxWord* a) {
    long id = long(a[0]);
    // Only rows 0 to 2 are read, so ModeLAST, which is 3, gives the unknown text. Because modes
    // share numbers, 1 yields row 1's name whichever mode was meant.
    textResult(id >= 0 && id <= 2 ? vipcModeStrV[id] : "Unknown end point mode");
}

void fnLogString(qxWord* a) {
    long id = long(a[0]);
    // An out-of-range level falls back to the debug text rather than an unknown one, so 7 and -1
    // both read as debug.
    textResult(id >= 0 && id <= 6 ? vipcLogLevelStrV[id] : "debug");
}

// Contexts.
void fnShutdown(qxWord*) {
    qxTypeReturnDataV = 0;
}

void fnErrGetStr(qxWord*) {
    // vipcErrGetStr is asked only when vipcErrV exists. No error, or no text, gives nil.
    const char* text = vipcErrV != nullptr ? vipcErrGetStr() : nullptr;
    valueResult(text != nullptr ? vscmStrcons(text) : nullptr);
}

void fnCntxCreate(qxWord* a) {
    // The host argument is declared as any value and taken through vscmOptArgTb as a string. The
    // arguments go in the order gid, uid, fid, tid, host, pid, cid.
    const char* host =
        reinterpret_cast<const char*>(vscmOptArgTb(reinterpret_cast<vscmSexp>(a[4]), &qxStringTB));
    vipcCntx* c = vipcCntxCreate(int(a[0]), int(a[1]), int(a[2]), int(a[3]), host, int(a[5]),
                                 int(a[6]));
    // The new context belongs to the result cell. A failed create gives nil.
    qxWord word = reinterpret_cast<qxWord>(c);
    valueResult(c != nullptr ? vscmTypespecCons(vipcCntxVT, &word) : nullptr);
}

// Each getter reads one field of the argument context as its integer result.
void fnCntxGetGid(qxWord* a) { qxTypeReturnDataV = vipcCntxGetGid(cntxOf(a[0])); }
void fnCntxGetUid(qxWord* a) { qxTypeReturnDataV = vipcCntxGetUid(cntxOf(a[0])); }
void fnCntxGetFid(qxWord* a) { qxTypeReturnDataV = vipcCntxGetFid(cntxOf(a[0])); }
void fnCntxGetTid(qxWord* a) { qxTypeReturnDataV = vipcCntxGetTid(cntxOf(a[0])); }
void fnCntxGetPid(qxWord* a) { qxTypeReturnDataV = vipcCntxGetPid(cntxOf(a[0])); }
void fnCntxGetCid(qxWord* a) { qxTypeReturnDataV = vipcCntxGetCid(cntxOf(a[0])); }

void fnCntxGetHnm(qxWord* a) {
    // The null context is nil to scripts.
    const char* host =
        vipcCntxGetHnm(cntxOf(vscmOptArg(reinterpret_cast<vscmSexp>(a[0]), vipcCntxVT)));
    // A missing host is nil, not an empty string.
    valueResult(host != nullptr ? vscmStrcons(host) : nullptr);
}

void fnSend(qxWord* a) {
    int dtype;
    qxWord data;
    // vipcKsSendData turns the script value into a data type and a word before the send.
    // vipcSend's status is the result.
    vipcKsSendData(reinterpret_cast<vscmSexp>(a[3]), &dtype, &data);
    qxTypeReturnDataV = vipcSend(int(a[0]), cntxOf(a[1]), cntxOf(a[2]), 0, dtype, data, int(a[4]));
}

void fnCall(qxWord* a) {
    // The wrapper carries the procedure and the private value into vipcKsFuncCall. It is destroyed
    // as soon as vipcCall returns, so the procedure runs only within this call.
    vipcKsFuncArg* w = vipcKsFuncArgCreate(reinterpret_cast<vscmSexp>(a[4]), reinterpret_cast<vscmSexp>(a[5]));
    const char* text = reinterpret_cast<const char*>(a[3]);
    vipcMsg* reply = vipcCall(int(a[0]), cntxOf(a[1]), cntxOf(a[2]), 0, DTypeSTR, qxWord(text),
                              vipcKsFuncCall, reinterpret_cast<qxWord>(w), int(a[6]));
    vipcKsFuncArgDestroy(w);
    // The reply is the caller's: the cell takes it over.
    qxWord word = reinterpret_cast<qxWord>(reply);
    valueResult(reply != nullptr ? vscmTypespecCons(vipcMsgVT, &word) : nullptr);
}

void fnRegister(qxWord* a) {
    vipcKsFuncArg* w = vipcKsFuncArgCreate(reinterpret_cast<vscmSexp>(a[3]), reinterpret_cast<vscmSexp>(a[4]));
    // The wrapper owns copies of both contexts, and the registration is given those copies, so the
    // script's own cells can go away without touching the registration.
    w->own = vipcCntxCopy(cntxOf(a[1]));
    w->src = vipcCntxCopy(cntxOf(a[2]));
    int rc = vipcRegister(int(a[0]), w->own, w->src, vipcKsFuncCall, reinterpret_cast<qxWord>(w));
    // On failure the wrapper and its copies are freed at once. On success it stays on the live
    // list until Unregister finds it.
    if (rc != 0) vipcKsFuncArgDestroy(w);
    qxTypeReturnDataV = rc;
}

void fnUnregister(qxWord* a) {
    // The integer id is turned into today's id text so it can be compared with each dispatch
    // entry.
    std::string mid = vitcTransOldToNewMsgID(int(a[0]));
    vipcCntx* src = cntxOf(a[2]);
    for (vipcDsptch* d = vipcDsptchLst; d != nullptr; d = d->next) {
        // The first entry that has the same id and whose source passes the vipcCntxCmp test is the
        // one taken.
        if (!vitcMsgMidEqu(d->mid, mid.c_str()) || vipcCntxCmp(d->src, src) != 255) continue;
        // The wrapper is fetched while the entry is still in hand, before unregistering.
        auto* w = reinterpret_cast<vipcKsFuncArg*>(vipcOldHandlerData(d, vipcKsFuncCall));
        vipcCntx* own = d->own;
        vipcCntx* from = d->src;
        int rc = vipcUnregister(int(a[0]), own, from);
        vipcKsFuncArgDestroy(w);   // after: the entry's contexts are the wrapper's
        qxTypeReturnDataV = rc;
        return;
    }
    // When no entry matches, VIPC_UNREG_NONE is recorded and the result is -1.
    vipcErrAdd(VIPC_UNREG_NONE, 0);
    qxTypeReturnDataV = -1;
}

void fnInit(qxWord* a) {
    vipcCntx* c = vipcInit(int(a[0]));
    // The default and file contexts are bound again as they stand after vipcInit, and CntxANY is
    // bound as the null context.
    bindCntx("CntxDflt", vipcCntxDflt, vipcPackageV);
    bindCntx("CntxFid", vipcCntxFid, vipcPackageV);
    bindCntx("CntxANY", nullptr, vipcPackageV);
    qxWord word = reinterpret_cast<qxWord>(c);
    // The source context is the caller's: the cell takes it over.
    valueResult(c != nullptr ? vscmTypespecCons(vipcCntxVT, &word) : nullptr);
}

void fnGetCntxDflt(qxWord*) {
    // The result is a copy, so the script owns a context apart from the default one.
    qxTypeReturnDataV = reinterpret_cast<qxWord>(vipcCntxCopy(vipcCntxDflt));
}

// Each row gives the function, its script name, its result type, its argument count and its
// argument types. vscmVT arguments, as in Send and CntxGetHnm, accept any value.
const vscmCallbackRec vipcCallbacks[] = {
    {fnInit, "Init", vscmVT, 1, {qxIntVT}},
    {fnSend, "Send", qxIntVT, 5, {qxIntVT, vipcCntxVT, vipcCntxVT, vscmVT, qxIntVT}},
    {fnCall, "Call", vscmVT, 7,
     {qxIntVT, vipcCntxVT, vipcCntxVT, qxStringVT, vscmVT, vscmVT, qxIntVT}},
    {fnRegister, "Register", qxIntVT, 6, {qxIntVT, vipcCntxVT, vipcCntxVT, vscmVT, vscmVT, qxIntVT}},
    {fnUnregister, "Unregister", qxIntVT, 4, {qxIntVT, vipcCntxVT, vipcCntxVT, qxIntVT}},
    {fnShutdown, "Shutdown", qxVoidVT, 1, {vipcCntxVT}},
    {fnErrGetStr, "ErrGetStr", vscmVT, 0, {}},
    {fnCntxCreate, "CntxCreate", vscmVT, 7,
     {qxIntVT, qxIntVT, qxIntVT, qxIntVT, vscmVT, qxIntVT, qxIntVT}},
    {fnCntxGetGid, "CntxGetGid", qxIntVT, 1, {vipcCntxVT}},
    {fnCntxGetUid, "CntxGetUid", qxIntVT, 1, {vipcCntxVT}},
    {fnCntxGetFid, "CntxGetFid", qxIntVT, 1, {vipcCntxVT}},
    {fnCntxGetTid, "CntxGetTid", qxIntVT, 1, {vipcCntxVT}},
    {fnCntxGetHnm, "CntxGetHnm", vscmVT, 1, {vscmVT}},
    {fnCntxGetPid, "CntxGetPid", qxIntVT, 1, {vipcCntxVT}},
    {fnCntxGetCid, "CntxGetCid", qxIntVT, 1, {vipcCntxVT}},
    {fnChanGetServer, "ChanGetServer", vscmVT, 2, {vipcCntxVT, qxIntVT}},
    {fnMsgString, "MsgString", qxStringVT, 1, {qxIntVT}},
    {fnTidString, "TidString", qxStringVT, 1, {qxIntVT}},
    {fnCidString, "CidString", qxStringVT, 1, {qxIntVT}},
    {fnModeString, "ModeString", qxStringVT, 1, {qxIntVT}},
    {fnLogString, "LogString", qxStringVT, 1, {qxIntVT}},
    {fnGetCntxDflt, "GetCntxDflt", vipcCntxVT, 0, {}},
};

}  // namespace

void vipcKsSendData(vscmSexp x, int* dtype, qxWord* data) {
    // String, context and message cells pass their own datum. Any other value, including other
    // typed cells, is printed to text and sent as a string, so 5 goes out as the text of 5.
    qxWord datum = 0;
    if (vscmIsTypespec(x)) {
        qxTypespec* ts = vscmGetTypespec(x, &datum);
        // The string test goes by base type and comes first, so any string-based type counts as a
        // string.
        if (vscmIsTbType(x, &qxStringTB)) {
            *dtype = DTypeSTR;
            *data = datum;
            return;
        }
        if (ts == vipcCntxVT) {
            *dtype = DTypeCNTX;
            *data = datum;
            return;
        }
        if (ts == vipcMsgVT) {
            *dtype = DTypeMSG;
            *data = datum;
            return;
        }
    }
    *dtype = DTypeSTR;
    *data = reinterpret_cast<qxWord>(vscmSexpToString(x));
}

qxTypespec* vipcKsDataType(int dtype) {
    // This reverses vipcKsSendData's choices. Any other type is handed to scripts as a plain
    // value.
    return dtype == DTypeMSG    ? vipcMsgVT
           : dtype == DTypeCNTX ? vipcCntxVT
           : dtype == DTypeSTR  ? qxStringVT
                                : vscmVT;
}

int vipcKsCall(vscmSexp proc, int n, qxTypespec* const* types, const qxWord* words) {
    // The result stays 1 when the procedure throws. Otherwise vscmFuncall's result is returned.
    int called = 1;
    qxExTry(qxExFailed, [&] { called = vscmFuncall(proc, nullptr, qxVoidVT, n, types, words); },
            [&] {
                // The error is detached before qxExDispose and reported only afterwards, so it
                // outlives the disposal.
                qxErr* e = qxExErrV;
                qxExErrV = nullptr;
                qxExDispose();
                if (e != nullptr) qxErrOut(nullptr, e);
            });
    return called;
}

// This is the head of a doubly linked list of every wrapper not yet destroyed. New wrappers are
// pushed at the front.
static vipcKsFuncArg* liveWrappersV;

vipcKsFuncArg* vipcKsFuncArgCreate(vscmSexp proc, vscmSexp priv) {
    auto* w = static_cast<vipcKsFuncArg*>(
        qxMemFlAlloc(sizeof(vipcKsFuncArg), "Ipc Kestrelang Function Wrapper"));
    *w = vipcKsFuncArg{proc, priv, nullptr, nullptr, liveWrappersV, nullptr};
    if (liveWrappersV != nullptr) liveWrappersV->prev = w;
    liveWrappersV = w;
    // proc and priv are rooted at their place inside the wrapper, so the collector keeps them
    // while the wrapper lives. own and src start null, and only Register fills them.
    vscmGcSave(&w->proc);
    vscmGcSave(&w->priv);
    return w;
}

void vipcKsFuncArgDestroy(vipcKsFuncArg* w) {
    if (w == nullptr) return;
    // When prev is null the wrapper is the head, so the list head moves on instead.
    if (w->prev != nullptr) w->prev->next = w->next;
    else liveWrappersV = w->next;
    if (w->next != nullptr) w->next->prev = w->prev;
    vscmGcUnsave(&w->proc);
    vscmGcUnsave(&w->priv);
    // The owned contexts are freed with the wrapper. For that reason Unregister frees the wrapper
    // only after vipcUnregister has used them.
    vipcCntxDestroy(w->own);
    vipcCntxDestroy(w->src);
    qxMemFlFree(w, sizeof(vipcKsFuncArg));
}

/*
 * vipcKsFuncCall --
 *     The handler of registrations and calls of the package: calls the
 *     script procedure with the message id, the two contexts, the data
 *     length and type, the data typed by its type, and the private data
 *     when there is one.  A failure is reported and the dispatch goes on;
 *     a procedure name without a binding calls nothing.
 */
void vipcKsFuncCall(int mid, vipcCntx* src, vipcCntx* match, int length, int dtype, qxWord data,
                    qxWord wrapper) {
    auto* w = reinterpret_cast<vipcKsFuncArg*>(wrapper);
    if (w == nullptr) return;
    // Rooted for the whole call, even when the procedure unregisters itself.
    vscmSexp proc = w->proc, priv = w->priv;
    vscmGcSave(&proc);
    vscmGcSave(&priv);
    qxTypespec* dataType = vipcKsDataType(dtype);
    // A value typed as vscmVT gets a zero word, the same nil that HnmANY is bound to, because the
    // raw data cannot be typed for scripts.
    qxWord dataWord = dataType == vscmVT ? 0 : data;
    qxTypespec* types[7] = {qxIntVT, vipcCntxVT, vipcCntxVT, qxIntVT, qxIntVT, dataType, vscmVT};
    qxWord words[7] = {mid, qxWord(src), qxWord(match), length, dtype, dataWord, qxWord(priv)};
    // With a nil private value only the first six slots are passed, so the procedure takes six
    // arguments. Otherwise it takes seven.
    vipcKsCall(proc, priv != nullptr ? 7 : 6, types, words);
    vscmGcUnsave(&priv);
    vscmGcUnsave(&proc);
}

void vipcRegisterCallbacks(vscmSexp package) {
    // The collector moves cells: the rooted variable, not the argument.
    vipcPackageV = package;
    vscmGcSave(&vipcPackageV);
    // The vitc package is registered first, then the three types, before any variable of those
    // types is bound.
    vitcRegisterCallbacks(vscmRegisterPackage("vitc"));
    vscmRegisterType(vipcCntxVT, vipcPackageV);
    vscmRegisterType(vipcMsgVT, vipcPackageV);
    vscmRegisterType(vipcChanVT, vipcPackageV);
    bindCntx("CntxDflt", vipcCntxDflt, vipcPackageV);
    bindCntx("CntxFid", vipcCntxFid, vipcPackageV);
    bindInts(vipcPkgMsgConstV, vipcPkgMsgConstN, vipcPackageV);
    // MsgLAST and TidLAST come from the bounds of the id tables, not from the constant arrays.
    bindInt("MsgLAST", vipcMsgIdLAST, vipcPackageV);
    bindInts(anyAndDefault, vipcPackageV);
    qxWord nil = 0;
    vscmRegisterVariable("HnmANY", vscmVT, &nil, vipcPackageV);
    qxWord dflt = reinterpret_cast<qxWord>("vhnmDFLT");
    vscmRegisterVariable("HnmDFLT", qxStringVT, &dflt, vipcPackageV);
    bindInt("CidLAST", CidLAST, vipcPackageV);
    bindInts(vipcPkgTidConstV, vipcPkgTidConstN, vipcPackageV);
    bindInt("TidLAST", vipcTidLAST, vipcPackageV);
    bindInts(cidConstants, vipcPackageV);
    bindInts(modeFlagLogConstants, vipcPackageV);
    // The callbacks are registered last, each by the address of its row in the static table.
    for (const vscmCallbackRec& row : vipcCallbacks) vscmRegisterCallback(vipcPackageV, &row);
}
