// Test entry for code that draws into memory bitmaps: the library is started
// without a system driver, so no display or keyboard is needed.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
        std::fprintf(stderr, "install_allegro(SYSTEM_NONE) failed: %s\n", allegro_error);
        return 1;
    }
    // makecol packs for the current depth; the renderer's bitmaps are 32-bit.
    set_color_depth(32);
    return RUN_ALL_TESTS();
}
