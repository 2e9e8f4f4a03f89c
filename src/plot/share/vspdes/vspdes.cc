// vspdes.cc -- reads device description and instance files and writes each
// back as plot set-up writes them: the check of a hand-edited description
// and the runner of the file tests (not installed).
//
//     vspdes FILE...
//
// Each file is read and written to standard output; the reader's messages
// go to standard error.  Exit status 0 when every file read cleanly, 1 when
// a message was reported or a file could not be opened, 2 for no files.

#include "qxErrReport.h"
#include "qxEx.h"
#include "qxMem.h"
#include "qxUsage.h"
#include "vsSearch.h"
#include "vspDevFile.h"
#include "vspmsg.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

static int reported;

/*
 * countingOut --
 *     The error output: counts and reports each message.
 */
static void countingOut(qxErrStream* stream, qxErr* error) {
    reported++;
    qxErrReport(stream, error);
}

static const qxUsage vspdesUsage = {"vspdes", "FILE...", nullptr, nullptr};

int main(int argc, char** argv) {
    qxUsageCheck(&vspdesUsage, argc, argv, qxUsageClosed, 2);
    if (argc < 2) qxUsageRefuse(&vspdesUsage, nullptr, 2);
    vsSetexedir(argv[0]);   // "vspmsg" lies beside the program
    qxErrInit(&argc, argv);
    qxExInit(&argc, argv);
    qxErrOutFuncV = countingOut;
    int status = 0;
    qxExTry(qxExAll, [&] {
        vsp_wrd_open();
    }, [&] {
        fprintf(stderr, "vspdes: %s\n", qxExErrV != nullptr ? qxExErrV->text : "no message file");
        qxExDispose();
        status = 1;
    });
    if (status != 0) return status;
    vspDevInfo* dev = static_cast<vspDevInfo*>(qxMemMalloc(sizeof(vspDevInfo), "vspDevInfo"));
    for (int i = 1; i < argc; i++) {
        FILE* f = fopen(argv[i], "r");
        if (f == nullptr) {
            fprintf(stderr, "vspdes: cannot open %s: %s\n", argv[i], strerror(errno));
            status = 1;
            continue;
        }
        vsp_dv_read_info(dev, f);
        fclose(f);
        vsp_dv_print_info(dev, stdout);
    }
    fflush(stdout);
    qxMemFree(dev);
    vsp_wrd_free();
    qxMsgFileClose(vsp_mfile);
    return reported > 0 ? 1 : status;
}
