// vipcName.h -- the name tables of the inter-tool layer: channel ids,
// end-point types and end-point modes.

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
