// win32/rand.cpp: the C library's rand() replaced for the whole Windows
// program by glibc's sequence (glibc_rand.h), so that the twinkles, which
// pick their column from rand(), follow the same sequence as on Linux and a
// frame is the same on both. msvcrt's own rand() is another generator. The
// program's objects come before the C library at link time, so this
// definition is the one every call reaches. Main thread only, like rand().
#include <cstdlib>

#include "platform/process/glibc_rand.h"

extern "C" int rand(void) { return glibc_rand(); }
