/* window_helper: what wine_tests needs done from inside Wine to the demo's
 * window, found by its title. Run under Wine.
 *
 *   window_helper ready TITLE   waits (at most 30 s) until the window is the
 *                               foreground window and its thread has handled
 *                               every message sent to it before, activation
 *                               included: from then on its keyboard is
 *                               acquired and a key press reaches it.
 *   window_helper close TITLE   asks the window to close, as a click on its
 *                               close button does: posts WM_CLOSE to it.
 *
 * Exit status 0 on success, 1 if the window never got there (or does not
 * exist), 2 on bad usage.
 */
#include <windows.h>

#include <string.h>

static int wait_ready(const char *title)
{
    DWORD_PTR answer;
    int tries;

    for (tries = 0; tries < 300; ++tries) {
        HWND window = FindWindowA(NULL, title);
        if (window != NULL && GetForegroundWindow() == window) {
            /* Activation reaches the window's thread as a sent message
             * (WM_ACTIVATE), which the program answers by acquiring the
             * keyboard. Sent messages are handled in order, so once this
             * one comes back, that has been done. */
            if (SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer)) {
                return 0;
            }
        }
        Sleep(100);
    }
    return 1;
}

int main(int argc, char **argv)
{
    HWND window;

    if (argc != 3) {
        return 2;
    }
    if (strcmp(argv[1], "ready") == 0) {
        return wait_ready(argv[2]);
    }
    if (strcmp(argv[1], "close") == 0) {
        window = FindWindowA(NULL, argv[2]);
        return window != NULL && PostMessageA(window, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    return 2;
}
