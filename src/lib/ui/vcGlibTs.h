// vcGlibTs.h -- the graphics layer's enumeration and value typespecs made
// known to scripts, so that scripts can pass colours, fonts, cursors and
// the like to native functions.

#pragma once

void vcGlibTsInit();
