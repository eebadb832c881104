// An output that is replaced whole or not at all: the data goes to a
// temporary file beside the destination, which is renamed into place once it
// is complete, and removed on failure or when the program is interrupted.
// The path "-" is standard output, written directly.
#ifndef TOOLS_OUTPUT_FILE_H
#define TOOLS_OUTPUT_FILE_H

#include <cstdio>
#include <string>

struct OutputFile {
    std::FILE* file = nullptr;
    std::string path;       // the destination
    std::string temporary;  // beside it; empty for standard output
};

// Opens the temporary file (or takes standard output); false with errno set.
bool open_output(const std::string& path, OutputFile* output);

// Flushes the data to the disk and renames the temporary file into place;
// false with errno set, the temporary file then removed and the destination
// as it was.
bool commit_output(OutputFile* output);

// Closes and removes the temporary file: the destination stays as it was.
void discard_output(OutputFile* output);

#endif
