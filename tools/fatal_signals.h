// The signals that end the program, and the one temporary file that must not
// outlive it: a signal whose default action ends the process removes that
// file first, then ends the process as the signal would have.
#ifndef TOOLS_FATAL_SIGNALS_H
#define TOOLS_FATAL_SIGNALS_H

#include <csignal>

// Catches every signal that can be caught and whose default action ends the
// process, where its disposition is still the default: a signal the caller
// ignores stays ignored (as under nohup), and a handler installed before
// main (a sanitizer's) stays in place. SIGXFSZ, at its default, is ignored
// instead, so that a write beyond the file size limit fails with EFBIG and
// is reported as any failed write. Calls after the first do nothing.
void watch_fatal_signals();

// The caught signals held back in the calling thread, for a step that must
// not be cut in two: creating a file and recording it for removal, renaming
// it and dropping the record. Only the calling thread is covered, so these
// steps run while it is the only thread.
struct HeldSignals {
    sigset_t previous;
};
void hold_fatal_signals(HeldSignals* held);
void release_fatal_signals(const HeldSignals* held);

// From here on, a caught signal removes name from the folder open as
// folder_descriptor. One file at a time; name is shorter than 64 bytes.
void set_pending_removal(int folder_descriptor, const char* name);

// No file to remove any more.
void clear_pending_removal();

#endif
