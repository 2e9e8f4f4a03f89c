// qxcmdline.cc -- the installer's command line: the device words, "cdrom"
// and "-noxui", and the no-rewind form of the tape device.

#include "qxcmdline.h"

#include "qxStr.h"
#include "qxdti.h"
#include "vsFile.h"
#include "vsPath.h"

#include <cstdio>
#include <cstdlib>
#include <string>

qxicfExitProc qxcmdlineExitV = exit;

/*
 * printUsage --
 *     Prints the usage text on the stream.
 */
void printUsage(FILE* to) {
    fprintf(to, "\n");
    fprintf(to, " Usage:  qxinstall device [norew] [-noxui]\n");
    fprintf(to, "\n");
    fprintf(to, "         device   - Installation device name.\n");
    fprintf(to, "                    Specify 'cdrom' if installing from CD-ROM.\n");
    fprintf(to, "         [norew]  - No-rewind installation device name\n");
    fprintf(to, "                    (not applicable for CD-ROM installation).\n");
    fprintf(to, "         [-noxui] - Use text-based installation interface instead\n");
    fprintf(to, "                    of graphical windowing interface.\n");
    fprintf(to, "\n");
    fflush(to);
}

/*
 * usage --
 *     Prints the usage text and ends the program with status 2.
 */
[[noreturn]] static void usage() {
    printUsage(stdout);
    qxcmdlineExitV(2);
    abort();   // the hook does not return
}

/*
 * procCmdLine --
 *     Reads the command line: "cdrom", "-noxui" (any case) and the device
 *     words; the first existing device is the tape device, the last the
 *     no-rewind device.
 * Side effects:
 *     Sets Cdrom, Noxui, o_drive, o_norew_drive; ends the program with
 *     status 2 on no argument or a word that is none of these.
 */
void procCmdLine(int* argc,       // the argument count
                 char** argv)     // the arguments
{
    if (*argc < 2) usage();
    for (int i = 1; i < *argc; i++) {
        const char* word = argv[i];
        if (qxStrIcmp(word, "cdrom") == 0) {
            Cdrom = 1;
        } else if (qxStrIcmp(word, "-noxui") == 0) {
            Noxui = 1;
        } else if (!Cdrom && vsExists(word, vsKindAny) == vsOk) {
            char** slot = o_drive == nullptr ? &o_drive : &o_norew_drive;
            qxStrFree(*slot);
            *slot = qxStrCpy(word);
        } else {
            printf("\n");
            printf("ERROR: qxinstall: Invalid installation device or option \"%s\".\n", word);
            usage();
        }
    }
}

/*
 * findNorewDrive --
 *     Looks for the no-rewind form of the tape device beside it: "n" put
 *     before its name, then after it.  When there is none a note says so,
 *     unless the device is never positioned: from CD-ROM and in test mode
 *     ("QXINSTALL_TEST" set) the no-rewind device is not used.
 */
void findNorewDrive() {
    char dir[VS_PATH_SIZE], name[VS_PATH_SIZE], ext[VS_PATH_SIZE], path[VS_PATH_SIZE];
    if (vsParse(o_drive, nullptr, dir, name, ext) == vsOk) {
        for (const std::string& n : {"n" + std::string(name), std::string(name) + "n"}) {
            if (vsMerge(path, nullptr, dir, n.c_str(), ext) == vsOk &&
                vsExists(path, vsKindAny) == vsOk) {
                o_norew_drive = qxStrCpy(path);
                return;
            }
        }
    }
    o_norew_drive = qxStrCpy("");
    if (Cdrom || getenv("QXINSTALL_TEST") != nullptr) return;
    printf("NOTE: Cannot find drive with no_rewind option.\n");
}
