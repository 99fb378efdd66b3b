/* keep_loaded.c: a preload for the AddressSanitizer runs of the tests.
 *
 * Mesa unloads its driver (swrast_dri.so) when an EGL display is terminated,
 * and LeakSanitizer, which reports at the end of the process, then shows the
 * driver's own allocations as "<unknown module>" and nothing can tell them
 * apart. Opening the driver once more with RTLD_NODELETE keeps it mapped to
 * the end, so that those reports name it and lsan.supp can match them. The
 * path comes from KEEP_LOADED (colon-separated); nothing else is changed.
 * Built and used by scripts/harden. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

__attribute__((constructor)) static void keep_loaded(void)
{
    const char* list = getenv("KEEP_LOADED");
    if (!list) return;
    char paths[4096];
    strncpy(paths, list, sizeof paths - 1);
    paths[sizeof paths - 1] = '\0';
    for (char* path = strtok(paths, ":"); path; path = strtok(NULL, ":"))
        dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}
