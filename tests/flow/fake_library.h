// A scripted stand-in for the library's start-up, graphics-mode and keyboard
// calls, put in front of the real library at link time (--wrap). Bitmaps,
// drawing and text stay real; a memory bitmap stands in for the screen.
// Outside a run (see begin_run) every wrapped call goes to the real library.
#ifndef TESTS_FAKE_LIBRARY_H
#define TESTS_FAKE_LIBRARY_H

#include "reference_law.h"
#include "rgb_image.h"

#include <string>
#include <vector>

struct FakeLibrary {
    // What the stand-in answers.
    int init_result = 0;
    int keyboard_result = 0;
    int windowed_result = 0;
    int fullscreen_result = 0;
    bool backbuffer_fails = false;
    int screen_width = 640;  // the size a granted mode reports
    int screen_height = 480;

    // The keyboard. A driver that needs polling applies one state per
    // poll_keyboard call: "" nothing down, "E" Escape, "S" space, "ES" both,
    // "A" a key no one reads; a "C" in a state also presses the window's close
    // button. One that does not is driven by a thread (see
    // drive_keys_by_itself).
    bool needs_poll = true;
    std::vector<std::string> key_states;
    bool script_ran_out = false;
    // Presses the close button while the n-th scene renders (0: never).
    int close_while_rendering = 0;
    // Fails the n-th allocation after the first scene's rendering has
    // returned (0: none), however many allocations a rendering takes.
    int fail_nth_allocation_after_first_picture = 0;

    // What was seen: the calls in order (keyboard calls as "?" for
    // keyboard_needs_poll and "poll:STATE" for poll_keyboard, and "idle" for
    // each pause of a wait, which does not really sleep here), the scene of
    // each rendering, the screen when each rendering started (the waiting
    // picture), the screens that the key loops looked at, and the size of the
    // scene list whenever prompts were drawn.
    std::vector<std::string> calls;
    std::vector<std::vector<SourceArgs>> rendered_scenes;
    std::vector<bool> rendered_counts_match_chains;
    std::vector<RgbImage> screens_while_rendering;
    std::vector<RgbImage> screens_at_keys;
    std::vector<int> list_counts_at_prompts;
    std::vector<bool> list_heads_null_at_prompts;
    int polls_after_script = 0;
};

FakeLibrary& fake();

// Starts a run with a fresh stand-in; end_run releases the stand-in screen
// and hands every call back to the real library.
void begin_run();
void end_run();

// The calls other than the keyboard's and the pauses.
std::vector<std::string> calls_without_keys();
// Only the keyboard's calls, joined by spaces.
std::string key_calls();

// For a driver that does not need polling: a thread that, once the n-th
// example is shown with its prompts, holds the key of taps[n] ("E" or "S")
// down for a moment, or presses the close button ("C"), as the library's own
// threads do. Joined by end_run.
void drive_keys_by_itself(const std::vector<std::string>& taps);

#endif
