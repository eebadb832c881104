// Every thread a rendering allows, however small its picture: while one of
// these lives, gradient_render_parallel and workers spread even a picture
// of one pixel over all the threads they may take, so that the tests of
// their bands and of the tables they fill together meet small pictures.
#ifndef TESTS_SUPPORT_EVERY_THREAD_H
#define TESTS_SUPPORT_EVERY_THREAD_H

#include "usable_cores.h"

struct EveryThread {
    EveryThread() : kept(gradient::thread_worth) { gradient::thread_worth = gradient::ThreadWorth{0, 0}; }
    ~EveryThread() { gradient::thread_worth = kept; }
    EveryThread(const EveryThread&) = delete;
    EveryThread& operator=(const EveryThread&) = delete;
    gradient::ThreadWorth kept;
};

#endif
