/*
 * Decodes fuzz bytes into a region, starting records and a sequence of changes, and checks a kept
 * picture against the from-scratch pixel renderer. The picture is built by gradient_picture_start
 * and resolved whole onto a screen with an extra canary column per row. Each change is applied
 * through gradient_picture_set, mirrored in a records vector, and then only the box the picture
 * reports is resolved. The whole screen must then equal gradient_render_region's output for the
 * current records, with every canary intact. The first failure ends the loop; the picture is
 * stopped on every path after a successful start.
 */
#include "picture_check.h"

#include "core.h"

#include <climits>
#include <cstring>
#include <vector>

namespace {

// The fill value of every pixel before drawing; the extra column must still hold it after each
// change.
constexpr uint32_t canary = 0x5A5A5A5Au;
// Caps on how many records additions can build and how many changes one input applies.
constexpr size_t most_records = 16;
constexpr int most_changes = 48;

// Two's-complement wrap without signed overflow, e.g. INT_MAX + 1 becomes INT_MIN.
int32_t wrapped(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// The bytes still to read; reading past the end gives zeros.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at;
    bool more() const { return at < size; }
    void read(void* out, size_t n) {
        auto* bytes = static_cast<uint8_t*>(out);
        for (size_t i = 0; i < n; ++i) {
            bytes[i] = at < size ? data[at] : 0;
            // at still advances past the end, so more() stays false once the input is used up.
            ++at;
        }
    }
    uint8_t byte() {
        uint8_t b;
        read(&b, 1);
        return b;
    }
};

GradientSource read_record(Reader* in, int32_t left, int32_t top) {
    GradientSource s;
    in->read(&s.kind, 4);
    in->read(&s.mode, 4);
    in->read(&s.scale, 4);
    in->read(&s.exponent, 4);
    in->read(&s.x, 4);
    in->read(&s.y, 4);
    in->read(&s.red, 4);
    in->read(&s.green, 4);
    in->read(&s.blue, 4);
    in->read(&s.radius, 4);
    // Input coordinates are relative to the region's top-left pixel: with left -30, an x of 5
    // becomes -25.
    s.x = wrapped(int64_t{left} + s.x);
    s.y = wrapped(int64_t{top} + s.y);
    s.next = nullptr;
    return s;
}

// The pixel renderer's picture of records (oldest first).
std::vector<uint32_t> rendered(std::vector<GradientSource> records, int32_t width, int32_t height, int32_t left,
                               int32_t top) {
    GradientSource* head = nullptr;
    for (GradientSource& s : records) {
        // Prepending makes the last record of the vector the head, so the chain runs newest first.
        s.next = head;
        head = &s;
    }
    const GradientSourceList list{static_cast<int32_t>(records.size()), head};
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, canary);
    if (gradient_render_region(&list, pixels.data(), width, height, 4 * width, left, top) != 0) {
        // On a render failure the result is empty.
        pixels.clear();
    }
    return pixels;
}

// One change of the input to records[index] (or a new record), as the
// record it becomes; false for a removal.
bool next_record(Reader* in, uint8_t op, GradientSource* s, int32_t left, int32_t top) {
    uint8_t payload[8];
    // Opcode 0 reads its own 40-byte record in read_record; every other opcode, removal included,
    // consumes 8 payload bytes.
    if (op % 8 != 0) {
        in->read(payload, sizeof payload);
    }
    int16_t values[4];
    // The payload is read as four 16-bit values in host byte order.
    std::memcpy(values, payload, sizeof values);
    switch (op % 8) {
    case 0:
        *s = read_record(in, left, top);
        return true;
    case 1:
        return false;
    case 2:
        s->x = wrapped(int64_t{s->x} + values[0]);
        s->y = wrapped(int64_t{s->y} + values[1]);
        return true;
    case 3:
        s->red = values[0];
        s->green = values[1];
        s->blue = values[2];
        return true;
    case 4:
        s->radius = wrapped(int64_t{s->radius} + values[0]);
        return true;
    case 5:
        std::memcpy(&s->scale, payload, 4);
        std::memcpy(&s->exponent, payload + 4, 4);
        return true;
    case 6:
        // kind falls in -1..4 and mode in 0..3.
        s->kind = payload[0] % 6 - 1;
        s->mode = payload[1] % 4;
        return true;
    default:  // the record as it is
        return true;
    }
}

}  // namespace

const char* check_picture_input(const uint8_t* data, size_t size) {
    Reader in{data, size, 0};
    // width is 1..48 and height is 1..32.
    const int32_t width = 1 + in.byte() % 48;
    const int32_t height = 1 + in.byte() % 32;
    const uint8_t where = in.byte();
    int32_t left = 0;
    int32_t top = 0;
    switch (where % 4) {
    case 1:
        // For example, where 37: 37 % 4 is 1, (37 >> 2) % 8 is 1 giving left -21, and 37 >> 5 is 1
        // giving top -13. The ranges are -30..33 and -20..29.
        left = (where >> 2) % 8 * 9 - 30;
        top = (where >> 5) * 7 - 20;
        break;
    case 2:
        // The region ends exactly at INT_MAX: left + width == INT_MAX.
        left = INT_MAX - width;
        top = INT_MIN;
        break;
    case 3:
        left = INT_MIN;
        top = INT_MAX - height;
        break;
    default:
        break;
    }
    std::vector<GradientSource> records;
    // Between 0 and 8 starting records.
    for (int n = in.byte() % 9; n > 0; --n) {
        records.push_back(read_record(&in, left, top));
    }
    std::vector<GradientSource> list_records = records;
    GradientSource* head = nullptr;
    for (GradientSource& s : list_records) {
        s.next = head;
        head = &s;
    }
    const GradientSourceList list{static_cast<int32_t>(list_records.size()), head};
    GradientPicture* picture = gradient_picture_start(&list, width, height, left, top);
    if (picture == nullptr) {
        return "the kept picture refused a valid region";
    }
    // A screen with a column of canaries right of each row.
    const int32_t row_pixels = width + 1;
    std::vector<uint32_t> screen(static_cast<size_t>(row_pixels) * height, canary);
    const char* failure = nullptr;
    // A null box resolves the whole region.
    if (gradient_picture_resolve(picture, nullptr, screen.data(), 4 * row_pixels) != 0) {
        failure = "the whole region was not resolved";
    }
    for (int change = 0; failure == nullptr && change < most_changes && in.more(); ++change) {
        const uint8_t op = in.byte();
        const uint8_t which = in.byte();
        // Opcode 0 adds when there are no records, or when which is even and there is room;
        // otherwise it replaces records[which % count]. For example, with 3 records, op 8 and
        // which 5 set record 2.
        const bool adding = op % 8 == 0 && (records.empty() || (which % 2 == 0 && records.size() < most_records));
        if (records.empty() && !adding) {
            // Only the opcode and index bytes are consumed for a skipped change.
            continue;
        }
        const size_t index = adding ? records.size() : which % records.size();
        GradientSource record = adding ? GradientSource{} : records[index];
        const GradientSource before = record;
        const bool kept = next_record(&in, op, &record, left, top);
        // -7 in every field fails the box test below if set leaves the box untouched.
        GradientBox changed{-7, -7, -7, -7};
        // A null record asks the picture to remove the source at index.
        if (gradient_picture_set(picture, static_cast<int32_t>(index), kept ? &record : nullptr, &changed) != 0) {
            failure = "a valid change was refused";
            break;
        }
        if (kept && adding) {
            records.push_back(record);
        } else if (kept) {
            records[index] = record;
        } else {
            records.erase(records.begin() + static_cast<std::ptrdiff_t>(index));
        }
        if (gradient_picture_count(picture) != static_cast<int32_t>(records.size())) {
            failure = "the count is not the number of sources";
            break;
        }
        // memcmp covers the whole struct, next included; a record set to itself must report an
        // empty box.
        const bool same = !adding && kept && std::memcmp(&before, &record, sizeof record) == 0;
        const bool none = changed.width == 0 && changed.height == 0;
        if (same && !none) {
            failure = "a source set to itself named a box";
        } else if (none) {
            // Nothing to resolve: the screen must be right as it is.
        } else if (changed.width < 1 || changed.height < 1 || changed.left < 0 || changed.top < 0 ||
                   changed.left > width - changed.width || changed.top > height - changed.height) {
            failure = "the changed box is not a box of the region";
        } else if (gradient_picture_resolve(picture, &changed,
                                            screen.data() + static_cast<size_t>(changed.top) * row_pixels +
                                                changed.left,
                                            4 * row_pixels) != 0) {
            failure = "the changed box was not resolved";
        }
        if (failure != nullptr) {
            break;
        }
        // The expected picture is rendered from scratch after every change.
        const std::vector<uint32_t> expected = rendered(records, width, height, left, top);
        for (int32_t y = 0; y < height && failure == nullptr; ++y) {
            for (int32_t x = 0; x <= width; ++x) {
                // x == width is the canary column.
                const uint32_t want = x < width ? expected[static_cast<size_t>(y) * width + x] : canary;
                if (screen[static_cast<size_t>(y) * row_pixels + x] != want) {
                    failure = x < width ? "a pixel differs from the pixel renderer's after a change"
                                        : "a pixel beyond the box was written";
                    break;
                }
            }
        }
    }
    gradient_picture_stop(picture);
    return failure;
}
