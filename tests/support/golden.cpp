/*
 * Compares pictures exactly with checked-in PNGs, looking each name up first in the golden folder
 * and then among the gallery's pictures. With RECORD_GOLDEN set to 1, a recordable comparison
 * writes the picture to the golden folder instead, but never over a gallery picture, which only
 * the gallery's command makes. On failure it saves the actual picture, and a diff picture when the
 * golden one was readable, into the test output folder. It then reports the first differing pixel
 * and the command that makes the golden picture again.
 */
#include "golden.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

const char* const record_command = "RECORD_GOLDEN=1 scripts/test";
const char* const gallery_command = "scripts/gallery";

// A golden image is tests/golden/<name>.png, or one of the gallery's
// pictures, which the gallery's command makes (the two examples): each
// picture is kept once.
std::filesystem::path golden_path_of(const std::string& name) {
    const std::filesystem::path own = std::filesystem::path(GOLDEN_DIR) / (name + ".png");
    const std::filesystem::path shown = std::filesystem::path(GALLERY_PICTURES_DIR) / (name + ".png");
    // The own file wins when both exist; when neither does, the own path is returned, so recording
    // creates the file there and a comparison reports it missing.
    return !std::filesystem::exists(own) && std::filesystem::exists(shown) ? shown : own;
}

bool in_gallery(const std::filesystem::path& path) {
    return path.parent_path() == std::filesystem::path(GALLERY_PICTURES_DIR);
}

bool record_mode() {
    const char* value = std::getenv("RECORD_GOLDEN");
    // Only the exact value 1 turns recording on; RECORD_GOLDEN=true does not.
    return value != nullptr && std::string(value) == "1";
}

// Mismatching pixels in red over a faded copy of the expected picture, so the
// shape of the difference shows at a glance.
RgbImage diff_picture(const RgbImage& expected, const RgbImage& actual) {
    RgbImage diff = make_image(actual.width, actual.height);
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const Rgb a = actual.at(x, y);
            // Where the sizes differ, pixels beyond the expected picture count as mismatches.
            const bool inside = x < expected.width && y < expected.height;
            if (inside && expected.at(x, y) == a) {
                // The sum is at most 765, so grey stays between 160 and 223: a pale picture
                // against which red stands out.
                const int grey = (a.red + a.green + a.blue) / 12 + 160;
                diff.set(x, y, {grey, grey, grey});
            } else {
                diff.set(x, y, {255, 0, 0});
            }
        }
    }
    return diff;
}

}  // namespace

RgbImage golden_image(const std::string& name) {
    RgbImage image;
    read_png(golden_path_of(name).string(), &image);
    return image;
}

::testing::AssertionResult matches_golden(const RgbImage& actual, const std::string& name,
                                          GoldenUse use) {
    const std::filesystem::path golden_path = golden_path_of(name);
    if (use == GoldenUse::recordable && record_mode() && !in_gallery(golden_path)) {
        if (!write_png(golden_path.string(), actual)) {
            return ::testing::AssertionFailure() << "could not record " << golden_path;
        }
        return ::testing::AssertionSuccess() << "recorded " << golden_path;
    }

    RgbImage expected;
    const bool readable = read_png(golden_path.string(), &expected);
    long mismatches = 0;
    int first_x = -1;
    int first_y = -1;
    // A size mismatch skips the count and leaves mismatches at 0, which the message below tells
    // apart from a missing file.
    if (readable && expected.width == actual.width && expected.height == actual.height) {
        for (int y = 0; y < actual.height; ++y) {
            for (int x = 0; x < actual.width; ++x) {
                if (!(expected.at(x, y) == actual.at(x, y))) {
                    // Only the place of the first mismatch is kept for the message; the count goes
                    // on over the whole picture.
                    if (mismatches++ == 0) {
                        first_x = x;
                        first_y = y;
                    }
                }
            }
        }
        if (mismatches == 0) {
            return ::testing::AssertionSuccess();
        }
    }

    const std::filesystem::path out_dir(TEST_OUTPUT_DIR);
    std::filesystem::create_directories(out_dir);
    const auto actual_path = out_dir / (name + ".actual.png");
    const auto diff_path = out_dir / (name + ".diff.png");
    // The actual picture is written even when the golden one is missing, so it can be checked and
    // copied in.
    write_png(actual_path.string(), actual);
    if (readable) {
        write_png(diff_path.string(), diff_picture(expected, actual));
    }

    std::ostringstream message;
    if (!readable) {
        message << "golden image " << golden_path << " is missing or unreadable";
    } else if (mismatches == 0) {
        message << "size " << actual.width << "x" << actual.height << " differs from the golden "
                << expected.width << "x" << expected.height;
    } else {
        const Rgb e = expected.at(first_x, first_y);
        const Rgb a = actual.at(first_x, first_y);
        message << mismatches << " pixels differ from " << golden_path << "; first at (" << first_x
                << ", " << first_y << "): expected (" << e.red << ", " << e.green << ", " << e.blue
                << "), got (" << a.red << ", " << a.green << ", " << a.blue << ")";
    }
    message << "\n  actual: " << actual_path.string();
    if (readable) {
        message << "\n  diff:   " << diff_path.string();
    }
    message << "\n  if the new picture is right, " << (in_gallery(golden_path) ? "make it again with: " : "re-record with: ")
            << (in_gallery(golden_path) ? gallery_command : record_command);
    return ::testing::AssertionFailure() << message.str();
}
