#include "close_button.h"

#include <allegro.h>

#include <atomic>

namespace {

// Set by the library's thread, read by the program's.
std::atomic<bool> close_request{false};

void on_close_button() { close_request.store(true); }

}  // namespace

void watch_close_button() {
    close_request.store(false);
    set_close_button_callback(on_close_button);
}

bool close_requested() { return close_request.load(); }
