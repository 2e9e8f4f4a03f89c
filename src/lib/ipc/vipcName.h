// vipcName.h -- the name tables of the inter-tool layer: channel ids,
// end-point types, end-point modes, message ids and tool ids, and the
// translation of message and tool ids between integers and texts.

#pragma once

// Channel ids: the role of a connection.
enum {
    CidANY = 0,
    CidBRD = 1,
    CidROUTE = 2,
    CidOBSELETE = 3,
    CidMSG = 4,
    CidREPLY = 5,
    CidSPAWN = 6,
    CidVEXEC = 7,
    CidEXEC = 8,
    CidWDIR = 9,
    CidTEMP = 10,
    CidRAW_STR = 11,
    CidLAST = 12
};

extern const char* const vipcCidStrV[CidLAST];      // index: channel id
extern const char* const vipcEndpntStrV[8];         // index: end-point type 1..7
extern const char* const vipcModeStrV[3];           // index: end-point mode

// The name of a channel id for the printed forms: "Any Channel Id" for 0,
// the table's name for 1 to 11, "Unknown Channel Id" otherwise.
const char* vipcCidName(int cid);

// Message ids 0..135 and tool ids 0..43 of the integer-id interface.  A row
// the tables leave empty holds null and is treated like an id outside them.
enum { vipcMsgIdLAST = 136, vipcTidLAST = 44 };
extern const char* const vipcMsgStrV[vipcMsgIdLAST];    // index: message id
extern const char* const vipcTidStrV[vipcTidLAST];      // index: tool id

// Integer id to text: a row's text, "*" for tool id 0, otherwise the
// decimal text (qxCvtIntStr's shared buffer: valid until its next use).
const char* vitcTransOldToNewMsgID(int mid);
const char* vitcTransOldToNewToolID(int tid);
// Text to integer id: the id of the highest row with that text, otherwise
// the number the text starts with (0 when it starts with none).
int vitcTransNewToOldMsgID(const char* mid);
int vitcTransNewToOldToolID(const char* tid);
