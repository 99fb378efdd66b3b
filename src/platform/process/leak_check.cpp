// leak_check.cpp: see leak_check.h.
#include "platform/process/leak_check.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define DEMO_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// Compilers may reach both branches; repeating the define is legal because both give the same
// value, 1.
#define DEMO_LEAK_CHECK 1
#endif

#ifdef DEMO_LEAK_CHECK
#include <sanitizer/lsan_interface.h>

void check_leaks_before_exit() { __lsan_do_leak_check(); }
#else
// Keeps callers free of conditionals: they call it in every build.
void check_leaks_before_exit() {}
#endif
