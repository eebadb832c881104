/* post_close: asks the window with the given title to close, as a click on
 * its close button does: posts WM_CLOSE to it. Run under Wine by wine_tests.
 * Usage: post_close TITLE; exit status 0 once posted, 1 if no such window.
 */
#include <windows.h>

int main(int argc, char **argv)
{
    HWND window;

    if (argc != 2) {
        return 2;
    }
    window = FindWindowA(NULL, argv[1]);
    if (window == NULL || !PostMessageA(window, WM_CLOSE, 0, 0)) {
        return 1;
    }
    return 0;
}
