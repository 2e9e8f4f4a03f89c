// qxDufs.h -- reading text lines of any length, whatever their line-end
// convention: a carriage return before a newline is dropped.

#pragma once

#include <cstdio>

int qxDufsFgetc(FILE* stream);
char* qxDufsFgets(char* buffer, int size, FILE* stream);
char* qxDufsFgetline(FILE* stream);
