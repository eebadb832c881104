// The close button's handler and its flag: set on one of the library's
// threads, read by the key flow on the program's own.
#include "close_button.h"

#include <allegro.h>

#include <atomic>

namespace {

std::atomic<bool> close_request{false};

void on_close_button() { close_request.store(true); }

}  // namespace

void watch_close_button() {
    close_request.store(false);
    set_close_button_callback(on_close_button);
}

bool close_requested() { return close_request.load(); }
