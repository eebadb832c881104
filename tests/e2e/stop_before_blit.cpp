// stop_before_blit: preloaded into the demo by the end-to-end tests. Before
// the program's first blit onto the screen it makes the library send all it
// has drawn (vsync), then stops itself, so that a test can take a screenshot
// of the picture that stood while the scene was rendered, and resume it.
#include <allegro.h>
#include <dlfcn.h>
#include <signal.h>

extern "C" void blit(BITMAP* source, BITMAP* dest, int source_x, int source_y, int dest_x, int dest_y,
                     int width, int height) {
    using Blit = void (*)(BITMAP*, BITMAP*, int, int, int, int, int, int);
    static const auto real_blit = reinterpret_cast<Blit>(dlsym(RTLD_NEXT, "blit"));
    static bool stopped_once = false;
    if (dest == screen && !stopped_once) {
        stopped_once = true;
        vsync();
        raise(SIGSTOP);
    }
    real_blit(source, dest, source_x, source_y, dest_x, dest_y, width, height);
}
