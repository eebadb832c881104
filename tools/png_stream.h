// PNG files written a band of rows at a time, 8-bit RGB, from the pixel
// renderer's ARGB8888 pixels, so that a picture of any size needs memory for
// one band only.
#ifndef TOOLS_PNG_STREAM_H
#define TOOLS_PNG_STREAM_H

#include <cstdint>
#include <cstdio>

struct PngStream;

// Starts a width x height PNG on file; null when libpng cannot start.
PngStream* png_begin(std::FILE* file, int32_t width, int32_t height);

// Writes rows pixel rows of width pixels each, one after the other in
// pixels. False once writing has failed.
bool png_write_rows(PngStream* png, const uint32_t* pixels, int32_t rows);

// Ends the picture and releases png. False when anything failed since
// png_begin; *error_number is then errno as the failure left it (the
// system's reason for a failed write), or 0.
bool png_end(PngStream* png, int* error_number);

#endif
