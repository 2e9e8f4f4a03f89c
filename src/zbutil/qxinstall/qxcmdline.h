// qxcmdline.h -- the installer's command line: "qxinstall device [norew]
// [-noxui]", words compared without regard to case; "cdrom" installs from
// the CD-ROM mount directory.  A bad or missing argument prints the usage
// text and ends the program with status 2 (through qxcmdlineExitV, which
// the fuzz target replaces).

#pragma once

#include "qxicf.h"

#include <cstdio>

extern qxicfExitProc qxcmdlineExitV;

void procCmdLine(int* argc, char** argv);
// The usage text, which every usage exit prints on standard output.
void printUsage(FILE* to);
void findNorewDrive();
