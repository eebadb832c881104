/*
 * Records every wrapped library call as a string in one shared FakeLibrary while a run is active,
 * and passes each call straight to the real library otherwise. begin_run resets that state and
 * installs a copied system driver whose window-title and close-button hooks only log. set_gfx_mode
 * answers from the script and, on success, makes a 32-bit memory bitmap the screen;
 * create_bitmap_ex makes the backbuffer. Both bitmaps get vtables patched so clear_to_color and
 * line are logged on the way to the real ones. Keys come either from key_states, one per
 * poll_keyboard, or from the thread of drive_keys_by_itself, which paces itself on examples_shown
 * and idle_passes. end_run must follow each begin_run: it joins that thread, restores the system
 * driver and releases the screen bitmap.
 */
#include "fake_library.h"

#include "engine_picture.h"
#include "failing_malloc.h"

#include <allegro.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <thread>

extern "C" {
// With --wrap the linker gives each original symbol a __real_ name; each __wrap_ below calls its
// own one when no run is active.
int __real__install_allegro_version_check(int, int*, int (*)(void (*)()), int);
int __real_install_keyboard();
void __real_remove_keyboard();
int __real_keyboard_needs_poll();
int __real_poll_keyboard();
void __real_set_color_depth(int);
int __real_set_gfx_mode(int, int, int, int, int);
BITMAP* __real_create_bitmap_ex(int, int, int);
void __real_destroy_bitmap(BITMAP*);
void __real_allegro_exit();
void __real_blit(BITMAP*, BITMAP*, int, int, int, int, int, int);
void __real_textout_centre_ex(BITMAP*, const FONT*, const char*, int, int, int, int);
void __real_render_gradient(BITMAP*, const GradientSourceList*);
int32_t __real_source_list_clear(GradientSourceList*);
void __real_idle_briefly();
}

namespace {

// The single record of a run: fake() hands it out and begin_run replaces it with a fresh one.
FakeLibrary state;
// Set by begin_run and cleared by end_run; each wrapper checks it to choose between logging and
// the real call.
bool active = false;

// The last bitmap create_bitmap_ex made during a run, matched by address in bitmap_name; end_run
// only forgets it.
BITMAP* backbuffer = nullptr;
BITMAP* stand_in_screen = nullptr;
GFX_DRIVER stand_in_driver{};
GFX_VTABLE screen_vtable{};
GFX_VTABLE backbuffer_vtable{};
// The vtable copied by the latest record_drawing call; both recording functions forward through
// it.
GFX_VTABLE real_vtable{};
SYSTEM_DRIVER stand_in_system{};
// Saved by begin_run so that end_run can put system_driver back.
SYSTEM_DRIVER* real_system = nullptr;
// The list the latest render_gradient saw, read when prompts are drawn to note its count and head.
const GradientSourceList* rendered_list = nullptr;

// What the program registered for the window's close button.
std::atomic<void (*)()> close_button_handler{nullptr};

// Loaded atomically because both the program's thread and the key thread may press the button.
void press_close_button() {
    if (void (*handler)() = close_button_handler.load()) {
        handler();
    }
}

// How many times "hit escape to quit" has been drawn: once per example shown.
std::atomic<int> examples_shown{0};
// The program's waiting passes so far: each ends with a pause.
std::atomic<long> idle_passes{0};
// Joined in end_run before active is cleared, so no tap lands after the run.
std::thread key_thread;

// Allegro packs 32-bit colours as 0xRRGGBB; -1 is "no background".
std::string colour_name(int colour) {
    // For example, 0xFF8000 is logged as "(255,128,0)".
    if (colour == -1) {
        return "none";
    }
    return "(" + std::to_string(getr32(colour)) + "," + std::to_string(getg32(colour)) + "," +
           std::to_string(getb32(colour)) + ")";
}

// Names come from address comparison, so any bitmap other than the two tracked ones logs as
// "other".
std::string bitmap_name(BITMAP* bitmap) {
    if (bitmap == nullptr) {
        return "null";
    }
    if (bitmap == stand_in_screen) {
        return "screen";
    }
    return bitmap == backbuffer ? "backbuffer" : "other";
}

std::string mode_name(int card) {
    switch (card) {
    case GFX_AUTODETECT_WINDOWED:
        return "windowed";
    case GFX_AUTODETECT_FULLSCREEN:
        return "fullscreen";
    case GFX_TEXT:
        return "text";
    default:
        // Other cards log their number, e.g. "card 5".
        return "card " + std::to_string(card);
    }
}

std::string size_name(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// Entries appear in the order the calls were made, so tests can compare whole call sequences.
void log(const std::string& call) { state.calls.push_back(call); }

// The inline drawing calls reach the bitmap's vtable: these record them on the
// way to the real ones.
void recording_clear_to_color(BITMAP* bitmap, int colour) {
    log("clear_to_color " + bitmap_name(bitmap) + " " + colour_name(colour));
    real_vtable.clear_to_color(bitmap, colour);
}

void recording_line(BITMAP* bitmap, int x1, int y1, int x2, int y2, int colour) {
    log("line " + bitmap_name(bitmap) + " " + std::to_string(x1) + "," + std::to_string(y1) + " " +
        std::to_string(x2) + "," + std::to_string(y2) + " " + colour_name(colour));
    real_vtable.line(bitmap, x1, y1, x2, y2, colour);
}

// Copies the bitmap's current vtable into the given namespace-scope one, points only
// clear_to_color and line at the recorders, and makes the bitmap use it. The copy must outlive the
// bitmap, which is why it is not a local.
void record_drawing(BITMAP* bitmap, GFX_VTABLE* vtable) {
    real_vtable = *bitmap->vtable;
    *vtable = real_vtable;
    vtable->clear_to_color = recording_clear_to_color;
    vtable->line = recording_line;
    bitmap->vtable = vtable;
}

// Only logs: the title never reaches the real driver.
void recording_set_window_title(const char* title) { log(std::string("set_window_title ") + title); }

// Keeps the handler for press_close_button and reports success without registering it with the
// real driver.
int recording_set_close_button_callback(void (*handler)()) {
    log("set_close_button_callback");
    close_button_handler = handler;
    return 0;
}

// Keys and the close button as the scripted state says.
void apply_key_state(const std::string& keys) {
    // Each key is down exactly when its letter is in the state, so "" releases all three. A "C"
    // presses the close button after the keys are set.
    key[KEY_ESC] = keys.find('E') != std::string::npos;
    key[KEY_SPACE] = keys.find('S') != std::string::npos;
    key[KEY_A] = keys.find('A') != std::string::npos;
    if (keys.find('C') != std::string::npos) {
        press_close_button();
    }
}

// A poll after the script has run out means the program still waits: note it
// and end the run with Escape taps, which every wait gives way to in the end.
std::string next_key_state() {
    if (!state.key_states.empty()) {
        const std::string next = state.key_states.front();
        // Scripted states are consumed oldest first.
        state.key_states.erase(state.key_states.begin());
        return next;
    }
    state.script_ran_out = true;
    // Polls past the script alternate, the first giving "" and the second "E", so Escape is
    // released between taps and a wait for a fresh press still ends.
    return (++state.polls_after_script % 2 == 0) ? "E" : "";
}

void snapshot_screen_for_keys() {
    if (stand_in_screen == nullptr) {
        return;
    }
    RgbImage shot = image_of_bitmap(stand_in_screen);
    // A loop that polls many times over the same picture adds one image, not one per poll.
    if (state.screens_at_keys.empty() || !(state.screens_at_keys.back().bytes == shot.bytes)) {
        state.screens_at_keys.push_back(std::move(shot));
    }
}

}  // namespace

FakeLibrary& fake() { return state; }

void begin_run() {
    state = FakeLibrary{};
    // idle_passes is not reset; the key thread only compares it with the value it read at the
    // press.
    examples_shown = 0;
    rendered_list = nullptr;
    close_button_handler = nullptr;
    // Releases any keys left down by an earlier run.
    apply_key_state("");
    real_system = system_driver;
    // Copying the whole driver keeps its other entries working; only the two hooks are replaced.
    stand_in_system = *system_driver;
    stand_in_system.set_window_title = recording_set_window_title;
    stand_in_system.set_close_button_callback = recording_set_close_button_callback;
    system_driver = &stand_in_system;
    active = true;
}

void end_run() {
    // Joined first so the thread has stopped touching key[] and the close handler before the keys
    // are cleared.
    if (key_thread.joinable()) {
        key_thread.join();
    }
    active = false;
    apply_key_state("");
    system_driver = real_system;
    if (stand_in_screen != nullptr) {
        __real_destroy_bitmap(stand_in_screen);
        stand_in_screen = nullptr;
    }
    // Cleared so that calls made after the run do not reach the released bitmap.
    screen = nullptr;
    gfx_driver = nullptr;
    backbuffer = nullptr;  // the program's own: its teardown destroys it
}

std::vector<std::string> calls_without_keys() {
    std::vector<std::string> calls;
    for (const std::string& call : state.calls) {
        // rfind with position 0 is a prefix test: "poll:E", "?" and "idle" entries are all
        // dropped.
        if (call != "?" && call.rfind("poll:", 0) != 0 && call != "idle") {
            calls.push_back(call);
        }
    }
    return calls;
}

std::string key_calls() {
    std::string joined;
    for (const std::string& call : state.calls) {
        if (call == "?" || call.rfind("poll:", 0) == 0) {
            // For example, "?", "poll:", "?", "poll:E" becomes "? poll: ? poll:E".
            joined += (joined.empty() ? "" : " ") + call;
        }
    }
    return joined;
}

void drive_keys_by_itself(const std::vector<std::string>& taps) {
    // taps is captured by value, so the caller's vector need not outlive the thread.
    key_thread = std::thread([taps] {
        for (size_t n = 0; n < taps.size(); ++n) {
            // Each wait is bounded; a program that never draws its prompts
            // gets its taps anyway, and the test sees what it drew.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // Tap n waits until the (n+1)-th "hit escape to quit" prompt has been drawn, then 20
            // ms more.
            while (examples_shown.load() <= static_cast<int>(n) &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (taps[n] == "C") {
                press_close_button();
                continue;
            }
            // The key is held until the program has looked at the keys since
            // it went down: two more pauses, between which a pass tests the
            // keys. A tap of fixed length could fall wholly into a stretch
            // in which the program's thread does not run, as on a loaded
            // machine, and the program would wait for it for ever.
            const int scancode = taps[n] == "E" ? KEY_ESC : KEY_SPACE;
            const long passes_at_press = idle_passes.load();
            key[scancode] = 1;
            const auto held_until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // Released after two idle passes since the press, or after 20 seconds.
            while (idle_passes.load() < passes_at_press + 2 && std::chrono::steady_clock::now() < held_until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            key[scancode] = 0;
        }
    });
}

extern "C" {

int __wrap__install_allegro_version_check(int system_id, int* errno_ptr, int (*atexit_ptr)(void (*)()),
                                          int version) {
    if (!active) {
        return __real__install_allegro_version_check(system_id, errno_ptr, atexit_ptr, version);
    }
    log("allegro_init");
    // The real initialisation is never run in a run; the scripted result is returned as is.
    return state.init_result;
}

int __wrap_install_keyboard() {
    if (!active) {
        return __real_install_keyboard();
    }
    log("install_keyboard");
    return state.keyboard_result;
}

void __wrap_remove_keyboard() {
    if (!active) {
        __real_remove_keyboard();
        return;
    }
    log("remove_keyboard");
}

int __wrap_keyboard_needs_poll() {
    if (!active) {
        return __real_keyboard_needs_poll();
    }
    log("?");
    // Snapshots are taken here because this is where the key loops look at the keys.
    snapshot_screen_for_keys();
    return state.needs_poll ? 1 : 0;
}

int __wrap_poll_keyboard() {
    if (!active) {
        return __real_poll_keyboard();
    }
    const std::string keys = next_key_state();
    // The logged state is the one the poll applied, e.g. "poll:ES".
    log("poll:" + keys);
    apply_key_state(keys);
    return 0;
}

void __wrap_set_color_depth(int depth) {
    if (active) {
        log("set_color_depth " + std::to_string(depth));
    }
    // The depth always reaches the real library, even in a run.
    __real_set_color_depth(depth);
}

int __wrap_set_gfx_mode(int card, int w, int h, int v_w, int v_h) {
    if (!active) {
        return __real_set_gfx_mode(card, w, h, v_w, v_h);
    }
    log("set_gfx_mode " + mode_name(card) + " " + size_name(w, h) + " " + size_name(v_w, v_h));
    // Text mode clears screen and gfx_driver without releasing stand_in_screen; end_run does that.
    if (card == GFX_TEXT) {
        gfx_driver = nullptr;
        screen = nullptr;
        return 0;
    }
    // Only windowed and fullscreen take scripted answers; any other card gets -1 and no screen.
    const int result = card == GFX_AUTODETECT_WINDOWED ? state.windowed_result
                       : card == GFX_AUTODETECT_FULLSCREEN ? state.fullscreen_result
                                                           : -1;
    if (result == 0) {
        // The screen's size comes from the script, not the request, and is always 32-bit whatever
        // depth was set.
        stand_in_screen = __real_create_bitmap_ex(32, state.screen_width, state.screen_height);
        record_drawing(stand_in_screen, &screen_vtable);
        stand_in_driver.w = state.screen_width;
        stand_in_driver.h = state.screen_height;
        gfx_driver = &stand_in_driver;
        screen = stand_in_screen;
    }
    return result;
}

BITMAP* __wrap_create_bitmap_ex(int depth, int w, int h) {
    if (!active) {
        return __real_create_bitmap_ex(depth, w, h);
    }
    log("create_bitmap_ex " + std::to_string(depth) + " " + size_name(w, h));
    // With backbuffer_fails set, nothing is created and the program gets null.
    if (state.backbuffer_fails) {
        return nullptr;
    }
    // Each new bitmap becomes backbuffer, so an earlier one is named "other" from then on.
    backbuffer = __real_create_bitmap_ex(depth, w, h);
    record_drawing(backbuffer, &backbuffer_vtable);
    return backbuffer;
}

void __wrap_destroy_bitmap(BITMAP* bitmap) {
    if (active) {
        log("destroy_bitmap " + bitmap_name(bitmap));
    }
    __real_destroy_bitmap(bitmap);
}

void __wrap_allegro_exit() {
    if (!active) {
        __real_allegro_exit();
        return;
    }
    log("allegro_exit");
}

// The program passes each message as the whole format. Always recorded,
// never shown.
void __wrap_allegro_message(const char* format, ...) { log(std::string("allegro_message ") + format); }

void __wrap_blit(BITMAP* source, BITMAP* dest, int sx, int sy, int dx, int dy, int w, int h) {
    if (active) {
        log("blit " + bitmap_name(source) + " to " + bitmap_name(dest) + " " + std::to_string(sx) + "," +
            std::to_string(sy) + " " + std::to_string(dx) + "," + std::to_string(dy) + " " + size_name(w, h));
    }
    __real_blit(source, dest, sx, sy, dx, dy, w, h);
}

void __wrap_textout_centre_ex(BITMAP* bitmap, const FONT* f, const char* text, int x, int y, int colour,
                              int background) {
    if (active) {
        log("textout " + bitmap_name(bitmap) + " \"" + text + "\" " + std::to_string(x) + "," +
            std::to_string(y) + " " + colour_name(colour) + " on " + colour_name(background) +
            (f == font ? "" : " (not the default font)"));
        // Only prompts drawn with a transparent background (-1), after at least one render, record
        // the list's count and whether its head is null.
        if (background == -1 && rendered_list != nullptr) {
            state.list_counts_at_prompts.push_back(rendered_list->count);
            state.list_heads_null_at_prompts.push_back(rendered_list->head == nullptr);
        }
    }
    __real_textout_centre_ex(bitmap, f, text, x, y, colour, background);
    // Counted after the real drawing, so the key thread's tap always follows a prompt that is on
    // the screen.
    if (active && std::string(text) == "hit escape to quit") {
        ++examples_shown;
    }
}

void __wrap_render_gradient(BITMAP* bitmap, const GradientSourceList* list) {
    if (active) {
        log("render_gradient " + bitmap_name(bitmap));
        state.rendered_scenes.push_back(sources_in(list));
        int32_t chain = 0;
        // Walks the chain to check that its length equals the list's stated count.
        for (const GradientSource* s = list->head; s != nullptr; s = s->next) {
            ++chain;
        }
        state.rendered_counts_match_chains.push_back(chain == list->count);
        if (stand_in_screen != nullptr) {
            // Taken before the real render, so this is the picture shown while waiting.
            state.screens_while_rendering.push_back(image_of_bitmap(stand_in_screen));
        }
        rendered_list = list;
        // For example, close_while_rendering 2 presses the button during the second scene, before
        // it is drawn.
        if (static_cast<int>(state.rendered_scenes.size()) == state.close_while_rendering) {
            press_close_button();
        }
    }
    __real_render_gradient(bitmap, list);
    // rendered_scenes has one entry only after the first render, so allocation failure is armed
    // only once.
    if (active && state.rendered_scenes.size() == 1 && state.fail_nth_allocation_after_first_picture > 0) {
        fail_nth_allocation(state.fail_nth_allocation_after_first_picture);
    }
}

// The pauses of the waits: recorded, never slept.
void __wrap_idle_briefly() {
    if (!active) {
        __real_idle_briefly();
        return;
    }
    log("idle");
    // The key thread waits on this count to know that the program has looked at the keys.
    ++idle_passes;
}

int32_t __wrap_source_list_clear(GradientSourceList* list) {
    if (active) {
        log("source_list_clear");
    }
    return __real_source_list_clear(list);
}

}  // extern "C"
