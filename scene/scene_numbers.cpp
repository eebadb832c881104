// Decimal conversions through <charconv>, which knows no locale, where the
// standard library has them for floating types; WebAssembly's library has
// only the C functions, whose reading and writing there never consult the
// locale (its numbers always have a point).
#include "scene_numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#if !defined(__cpp_lib_to_chars) && defined(__EMSCRIPTEN__)
#include <cstdio>
#include <cstdlib>
#elif !defined(__cpp_lib_to_chars)
#error "the scene's numbers need std::from_chars and std::to_chars for float and double"
#endif

namespace {

#if defined(__cpp_lib_to_chars)

// Whether a number that converts beyond its type's range lies beyond it
// above (from 1 up) rather than below: its first significant digit stands
// at or before the units place once the exponent is applied. The exponent
// is read only as far as it can matter.
bool at_least_one(const std::string& text) {
    const size_t end = text.find_first_of("eE");
    const std::string mantissa = text.substr(0, end);
    long long exponent = 0;
    if (end != std::string::npos) {
        size_t at = end + 1;
        const bool negative = at < text.size() && text[at] == '-';
        at += at < text.size() && (text[at] == '-' || text[at] == '+') ? 1 : 0;
        for (; at < text.size() && exponent < 1000000000; ++at) {
            exponent = exponent * 10 + (text[at] - '0');
        }
        exponent = negative ? -exponent : exponent;
    }
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t first = mantissa.find_first_not_of("-0.");
    if (first == std::string::npos) {
        return false;
    }
    const long long place = first < point ? static_cast<long long>(point - first - 1)
                                          : -static_cast<long long>(first - point);
    return place + exponent >= 0;
}

// from_chars leaves the value alone where it is out of range; the C
// library's infinity or zero, with the sign, stands in for it.
template <typename Real>
Real decimal_to(const std::string& text) {
    Real value = 0;
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (read.ec == std::errc::result_out_of_range) {
        value = at_least_one(text) ? std::numeric_limits<Real>::infinity() : Real(0);
        value = !text.empty() && text[0] == '-' ? -value : value;
    }
    return value;
}

#endif

}  // namespace

#if defined(__cpp_lib_to_chars)

float decimal_to_float(const std::string& text) { return decimal_to<float>(text); }

double decimal_to_double(const std::string& text) { return decimal_to<double>(text); }

std::string scientific_text(double value, int precision) {
    char text[64];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, precision);
    return std::string(text, written.ptr);
}

#else

float decimal_to_float(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

double decimal_to_double(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

std::string scientific_text(double value, int precision) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", precision, value);
    return text;
}

#endif
