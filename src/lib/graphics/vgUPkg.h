// vgUPkg.h -- the script package "vgU": viewports and user-space drawing
// for Kestrelang scripts.

#pragma once

#include "vscmCell.h"

void vgURegisterCallbacks(vscmSexp package);
