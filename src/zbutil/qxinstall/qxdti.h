// qxdti.h -- the installation chain: the picked entries' files grouped by
// volume and installed by a chain of shell commands and in-process steps.
//
// Per volume the chain positions the tape ("mt"), extracts the volume's
// members with tar, then checks that every member arrived, moves the flat
// files into the installation directory and joins split files, and runs
// the volume's command file; after every volume it runs "global.zbiff".
// Every output line of every command and every message of the chain goes
// to the user and to "install.log".
//
// Every word that comes from the media or the user (member names, devices,
// archive and command-file paths) is quoted for the shell, so it is passed
// literally and never expanded.  The steps touch nothing outside the
// installation directory: links from the media are moved as links, never
// followed, and the command files run are the distribution's own, resolved
// before anything is extracted.  Every failure is reported with its reason
// on the screen and in the log.

#pragma once

#include "qxDlist.h"
#include "qxSym.h"
#include "qxicf.h"

#include <cstdio>
#include <string>

// The members of one volume to install.
typedef struct InstallVolume {
    char* volume;               // the configuration file path of its entries
    qxDlistList* files;         // member names to extract, in order
    qxDlistList* moveList;      // names to move flat into the installation directory
    qxDlistList* appendList;    // groups: target, pieces, "#"
    char* checkFile;            // the check list written while the chain is built, or null
    char* archiveShown;         // CD-ROM or test mode: the archive as shown to the user, or null
    char* archivePath;          // CD-ROM or test mode: the archive's absolute path, or null
    FILE* checkStream;          // the check list, kept open from writing to checking, or null
    struct DtiCmdFile* cmdFile; // the volume's command file, resolved before extraction
} InstallVolume;

// The run state.
extern qxDlistList* InstallFiles;   // InstallVolume, in order of first use
extern qxDlistList* Commands;       // command texts; markers followed by their data
extern qxSymTable* SymTab;          // names seen per volume, while grouping
extern void* InstallButton;         // the window interface's commands, or null
extern void* ClearButton;
extern qxDlistList* SelectedEntries;   // the picked plain entries, in picking order
extern char* o_drive;               // the tape device (managed strings)
extern char* o_norew_drive;         // the no-rewind tape device
extern char* o_cdrom_path;          // the CD-ROM mount directory
extern char* o_rootpath;            // the installation directory
extern int Cdrom;                   // 1: installing from CD-ROM
extern int Noxui;                   // 1: the terminal interface
extern char ExePath[256];           // the start directory, ending in "/"
extern FILE* LogFile;               // "install.log", or null
extern int InstallErrors;           // failures of the installation, the log's included (0: none)
extern int InstallFailed;           // 1: the last installation ended with errors (window interface)

// Command-list markers: the steps of the volume record that follows, and
// the command file whose record follows.
#define DTI_MISC_MARKER "#DoMiscStuff"
#define DTI_CMDFILE_MARKER "#CmdFile"
// Before a command: the marker, then what the command does (for reports).
#define DTI_STEP_MARKER "#Step"

// Where the window interface shows the chain's texts instead of standard
// output (its transcript), or null: the terminal interface.
typedef void (*qxdtiShowProc)(const char* text, size_t len);
extern qxdtiShowProc qxdtiShowV;

// The window interface's part of the chain; null in the terminal
// interface, where each command is run and waited for.
typedef struct qxdtiWindowOps {
    // on: the chain starts ("busy_dti_on", the install and clear commands
    // disabled); off: it has ended ("busy_dti_off", the commands enabled
    // again).  The main window's menus are updated either way.
    void (*busy)(int on);
    // Starts a "/bin/csh -fc" command line without waiting: its output
    // goes to qxdtiOutput, its error output to qxdtiErrorOutput and its
    // end to qxdtiEnded.  Returns the child's process id (the leader of
    // its process group), or -1 with the reason in why.
    int (*start)(const char* command, std::string& why);
} qxdtiWindowOps;
extern const qxdtiWindowOps* qxdtiWindowV;

void disktape(void* installCmd, void* clearCmd);
void printMessage(char* text);
void qxdtiLog(const char* text);
FILE* qxdtiOpenLog(const char* name);
void callprintMessage(qxWord data, const char* line);
void doNextCmd(qxWord data, int status);
char* generateFilename(const char* path, const char* ext, int strip, int cdLookup);

// The steps of the chain and its parts, for the tests.
void qxdtiGroup(IcfEntry* entry);
void qxdtiCheck(InstallVolume* v);
void qxdtiMove(InstallVolume* v);
void qxdtiAppend(InstallVolume* v);
void qxdtiQuote(std::string& out, const char* word);
// A command quoted for the shell as "/bin/csh" reads it: "!" as "\!" and
// a newline as a backslash and a newline (they only occur inside quotes).
std::string qxdtiCsh(const std::string& command);

// The window interface's running command: a piece of its output, of its
// error output, and its end (status, or the signal that ended it).
void qxdtiOutput(const char* text);
void qxdtiErrorOutput(const char* text);
void qxdtiEnded(int status, int signal);
// True from the start of a chain to the end of its last command.
bool qxdtiRunning();
// A member's name in the installation directory; null for a name with a
// ".." component.
const char* qxdti_LocalName(const char* name);
