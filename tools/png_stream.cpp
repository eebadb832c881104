// libpng reports errors by longjmp; each call that can fail sets its jump
// point in a function of its own that holds nothing with a destructor.
#include "png_stream.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <new>

// Holds everything one picture needs between png_begin and png_end. failed is sticky: once set, no
// later write is tried. error_number is errno as on_error found it. row holds width * 3 bytes and
// is refilled for each pixel row.
struct PngStream {
    png_structp png = nullptr;
    png_infop info = nullptr;
    int32_t width = 0;
    bool failed = false;
    int error_number = 0;
    png_bytep row = nullptr;  // one row of 8-bit RGB
};

namespace {

// Installed as libpng's error handler. It saves errno before libpng can change it, then jumps back
// to the setjmp of whichever write_* call is running, so it never returns to libpng.
void on_error(png_structp png, png_const_charp) {
    // A failed write leaves its reason in errno.
    static_cast<PngStream*>(png_get_error_ptr(png))->error_number = errno;
    png_longjmp(png, 1);
}

// Warnings are dropped, so only errors change the result.
void on_warning(png_structp, png_const_charp) {}

// setjmp gives a nonzero value only when on_error jumps back here, which makes the function return
// false.
bool write_header(PngStream* stream, int32_t height) {
    if (setjmp(png_jmpbuf(stream->png)) != 0) {
        return false;
    }
    png_set_IHDR(stream->png, stream->info, static_cast<png_uint_32>(stream->width),
                 static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(stream->png, stream->info);
    return true;
}

bool write_row(PngStream* stream) {
    if (setjmp(png_jmpbuf(stream->png)) != 0) {
        return false;
    }
    png_write_row(stream->png, stream->row);
    return true;
}

bool write_end(PngStream* stream) {
    if (setjmp(png_jmpbuf(stream->png)) != 0) {
        return false;
    }
    png_write_end(stream->png, stream->info);
    return true;
}

}  // namespace

PngStream* png_begin(std::FILE* file, int32_t width, int32_t height) {
    auto* stream = new (std::nothrow) PngStream;
    if (stream == nullptr) {
        return nullptr;
    }
    stream->width = width;
    stream->row = static_cast<png_bytep>(std::malloc(static_cast<size_t>(width) * 3));
    stream->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, stream, on_error, on_warning);
    stream->info = stream->png != nullptr ? png_create_info_struct(stream->png) : nullptr;
    // If either allocation fails, png_end frees whatever was made. It also handles a null png, so
    // a half-built stream is never leaked.
    if (stream->row == nullptr || stream->info == nullptr) {
        int ignored = 0;
        png_end(stream, &ignored);
        return nullptr;
    }
    png_init_io(stream->png, file);
    // A failed header is recorded, not returned. The caller still gets a stream, and the failure
    // shows up in png_write_rows and png_end.
    stream->failed = !write_header(stream, height);
    return stream;
}

bool png_write_rows(PngStream* stream, const uint32_t* pixels, int32_t rows) {
    for (int32_t j = 0; j < rows && !stream->failed; ++j) {
        // Rows lie one after another with no padding, so row j starts width * j pixels in.
        const uint32_t* row = pixels + static_cast<size_t>(j) * static_cast<size_t>(stream->width);
        for (int32_t i = 0; i < stream->width; ++i) {
            // Red comes from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, and the top
            // byte is dropped. For example, 0xFF336699 becomes 0x33, 0x66, 0x99.
            stream->row[3 * i] = static_cast<png_byte>(row[i] >> 16);
            stream->row[3 * i + 1] = static_cast<png_byte>(row[i] >> 8);
            stream->row[3 * i + 2] = static_cast<png_byte>(row[i]);
        }
        stream->failed = !write_row(stream);
    }
    return !stream->failed;
}

bool png_end(PngStream* stream, int* error_number) {
    bool ok = false;
    if (stream->png != nullptr) {
        // write_end runs only when nothing failed earlier. A null info means the header was never
        // written, so there is nothing to end.
        ok = !stream->failed && stream->info != nullptr && write_end(stream);
        png_destroy_write_struct(&stream->png, stream->info != nullptr ? &stream->info : nullptr);
    }
    *error_number = ok ? 0 : stream->error_number;
    std::free(stream->row);
    delete stream;
    return ok;
}
