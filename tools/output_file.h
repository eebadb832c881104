// Where the picture goes, written as a tool that replaces a file should
// write it. A regular file, or a name that does not exist yet, is replaced
// whole or not at all: the data goes to a temporary file beside it, which
// is flushed to the disk and renamed into place once complete, and removed
// on failure or when a signal ends the program. A replaced file keeps its
// permissions (and, where allowed, its owner); a new one gets those of the
// umask. A symbolic link is followed and its final target replaced, the
// link left as it is. Anything else (a device, a FIFO, a terminal) is
// written straight through, as is standard output, the path "-".
#ifndef TOOLS_OUTPUT_FILE_H
#define TOOLS_OUTPUT_FILE_H

#include <cstdio>
#include <string>

struct OutputFile {
    std::FILE* file = nullptr;
    std::string path;       // the destination as given
    int folder = -1;        // the replaced file's folder, open; -1 when written straight through
    std::string name;       // the replaced file's name in folder
    std::string temporary;  // the temporary file's name in folder
};

// Opens the output; false with errno set. A FIFO blocks here until it has
// a reader.
bool open_output(const std::string& path, OutputFile* output);

// Flushes what was written; a replaced file is synced to the disk and its
// temporary file renamed into place. False with errno set: a replaced file
// is then as it was and the temporary file gone.
bool commit_output(OutputFile* output);

// Closes the output; a replaced file stays as it was and the temporary file
// is removed.
void discard_output(OutputFile* output);

#endif
