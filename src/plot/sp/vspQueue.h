// vspQueue.h -- print queues: whether a name is a print queue of the
// system, handing a file to the spooler program "qxspool", and the
// messages of the spooler's result codes.

#pragma once

#include "qxMsg.h"

#include <string>

// The spooler's result codes (qxspool's exit status).
enum {
    VSP_GQ_SPOOLED = 0, VSP_GQ_NOQUEUE = 1, VSP_GQ_UNREADABLE = 2, VSP_GQ_REFUSED = 3,
    VSP_GQ_EMPTY = 4, VSP_GQ_NOLP = 5, VSP_GQ_FAILED = 6
};

int vsp_gq_spl_dev(const char* name);
int vsp_gq_show();
// Spools file to queue with count copies; answers the spooler's code
// (-1 when it could not be run).  detail (256 bytes, may be null) gets the
// spooler's last line of error output.
int vsp_gq_spool(qxWord handle, const char* queue, const char* file, int count,
                 char* detail = nullptr);
void vsp_gq_error(int code, qxMsgCopyProc out, qxWord context, const char* arg1,
                  const char* arg2, const char* detail = "");
// Reports what became of file sent to queue (code as vsp_gq_spool
// answered; -1 or a code of the shell's: the spooler was not run).
// Answers whether the queue took it.
int vsp_gq_report(int code, qxMsgCopyProc out, qxWord context, const char* file,
                  const char* queue, const char* detail = "");
int vsp_gq_success(int code);
int vsp_gq_canall();
int vsp_gq_cancel();
int gq_empty();
int vsp_gq_device();
// Runs command with "sh -c" to its end: its exit code, -1 when it could
// not be run or did not exit.
int vsys_process(const char* command);
// A queue name fit for the command line: letters, digits, "_", ".", "@"
// and "-", 1 to 127 of them.
int vsp_gq_name_ok(const char* name);
// The word in single quotes for "sh".
std::string vsp_gq_quote(const char* word);
