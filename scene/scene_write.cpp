// The scene writer: each record's fields in the order of scene_fields,
// floats with the fewest digits that read back.
#include "scene_write.h"

#include "scene_names.h"
#include "scene_numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The digits of d.ddd (without its point) and the decimal exponent of the
// first, from printf's "%.*e" form: "-2.5e-07" gives "-", "25" and -7.
void split_scientific(const std::string& text, std::string* sign, std::string* digits, int* exponent) {
    *sign = text[0] == '-' ? "-" : "";
    const size_t e = text.find('e');
    digits->clear();
    for (size_t at = sign->size(); at < e; ++at) {
        if (text[at] != '.') {
            *digits += text[at];
        }
    }
    const size_t exponent_at = e + (text[e + 1] == '+' ? 2 : 1);
    std::from_chars(text.data() + exponent_at, text.data() + text.size(), *exponent);
}

}  // namespace

bool scene_float_text(float value, std::string* text) {
    if (!std::isfinite(value)) {
        return false;
    }
    // The digits correctly rounded to each precision in turn: the first that
    // reads back is the shortest, since of the decimals of that many digits
    // it is the nearest to the value. Nine always do.
    std::string scientific;
    for (int precision = 1; precision <= 9; ++precision) {
        scientific = scientific_text(static_cast<double>(value), precision - 1);
        if (same_bits(decimal_to_float(scientific), value)) {
            break;
        }
    }
    std::string sign;
    std::string digits;
    int exponent = 0;
    split_scientific(scientific, &sign, &digits, &exponent);
    if (exponent < -5 || exponent >= 12) {
        *text = sign + digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "") + "e" +
                std::to_string(exponent) + "f";
    } else if (exponent < 0) {
        *text = sign + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits + "f";
    } else {
        const auto whole = static_cast<size_t>(exponent) + 1;
        digits.resize(std::max(digits.size(), whole), '0');
        const std::string fraction = digits.substr(whole);
        *text = sign + digits.substr(0, whole) + "." + (fraction.empty() ? "0" : fraction) + "f";
    }
    return true;
}

bool scene_arguments(const SceneSource& source, std::string* text, std::string* error) {
    text->clear();
    const auto* bytes = reinterpret_cast<const unsigned char*>(&source);
    for (const SceneField& field : scene_fields) {
        if (!text->empty()) {
            *text += ", ";
        }
        if (field.value == SceneValue::real) {
            float real = 0.0f;
            std::memcpy(&real, bytes + field.offset, sizeof real);
            std::string literal;
            if (!scene_float_text(real, &literal)) {
                *error = std::string(field.name) + " must be finite, not " +
                         (std::isnan(real) ? "nan" : real < 0 ? "-inf" : "inf");
                return false;
            }
            *text += literal;
            continue;
        }
        int32_t integer = 0;
        std::memcpy(&integer, bytes + field.offset, sizeof integer);
        const char* name = field.value == SceneValue::kind   ? scene_name_of(scene_kinds, integer)
                           : field.value == SceneValue::mode ? scene_name_of(scene_modes, integer)
                                                             : nullptr;
        *text += name != nullptr ? std::string(name) : std::to_string(integer);
    }
    return true;
}

bool scene_write(const SceneSource* sources, size_t count, std::string* text, std::string* error) {
    std::string scene;
    std::string arguments;
    for (size_t i = 0; i < count; ++i) {
        if (!scene_arguments(sources[i], &arguments, error)) {
            *error = "source " + std::to_string(i) + ": " + *error;
            return false;
        }
        scene += "source_list_add(&list, " + arguments + ");\n";
    }
    *text = std::move(scene);
    return true;
}
