/* window_state_win.c: window-state.exe, a test helper for the Windows
 * program under Wine: minimises or restores the top-level window titled
 * "Prism Weather" through the Win32 API, as a user's click on the title bar
 * or the task bar would.
 *
 *   window-state.exe minimise|restore
 *
 * Exit status 0 when the window was found and told, 1 when no such window
 * exists, 2 for a bad argument. Single-threaded; prints nothing. */
#include <windows.h>

#include <string.h>

int main(int argc, char** argv)
{
    if (argc != 2 || (strcmp(argv[1], "minimise") != 0 && strcmp(argv[1], "restore") != 0)) return 2;
    HWND window = FindWindowW(NULL, L"Prism Weather");
    if (!window) return 1;
    ShowWindow(window, strcmp(argv[1], "minimise") == 0 ? SW_MINIMIZE : SW_RESTORE);
    if (strcmp(argv[1], "restore") == 0) SetForegroundWindow(window);
    return 0;
}
