// vcMenu.h -- menus and menu bars: the script package "vcMenu" and the
// pop-up menus' facility.
//
// The module is not built yet: its initialiser registers the package and
// makes the pop-up menus' facility.

#pragma once

void vcMenuInit();
