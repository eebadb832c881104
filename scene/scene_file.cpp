// Scene files read as a small C tokenizer and a parser of two statement
// forms; every value is checked against its field's type. A text that may
// go on (a scene still arriving) is read call by call: a call whose text
// is not all there yet, and so any token that touches the end of what has
// arrived, is read again from its start once more has come.
#include "scene_file.h"

#include "scene_names.h"
#include "scene_numbers.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

const char* const scene_syntax =
    "A scene file holds the calls that a program makes, one call per statement:\n"
    "\n"
    "  source_list_init(&list);   (optional, first)\n"
    "  source_list_add(&list, KIND, MODE, SCALE, EXPONENT, X, Y, RED, GREEN, BLUE, RADIUS);\n"
    "\n"
    "  KIND      SOURCE_CONSTANT, SOURCE_POINT, SOURCE_HORIZONTAL, SOURCE_VERTICAL or an integer\n"
    "  MODE      BLEND_ADD, BLEND_SUBTRACT or an integer\n"
    "  SCALE, EXPONENT\n"
    "            decimal numbers as C writes them (1, 1.0f, -.5, 2e3f...), converted to\n"
    "            float as a C compiler does: with an f rounded to single precision at\n"
    "            once, without one through double; an integer (up to 18446744073709551615)\n"
    "            rounded to single precision at once\n"
    "  the rest  decimal integers from -2147483648 to 2147483647\n"
    "\n"
    "Comments (// and /* */), blank lines and any spacing may stand between the\n"
    "parts; lines may end in LF or CRLF. For SOURCE_CONSTANT, X is the level in\n"
    "percent. The calls are taken in their order, as a program makes them.\n";

namespace {

enum class TokenKind { end, identifier, number, punctuation };

struct Token {
    TokenKind kind = TokenKind::end;
    std::string text;  // for punctuation, the one character
    int line = 1;
    int column = 1;
};

// What a step of reading came to: done, an error, or the end of the text
// that has arrived before the step could be decided.
enum class Step { done, error, more };

// Where the reader stands in the text.
struct Place {
    size_t at = 0;
    int line = 1;
    int column = 1;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_identifier_part(char c) { return is_identifier_start(c) || is_digit(c); }

// A token's text for a message: a long one is cut short, with its length.
std::string shortened(const std::string& text) {
    constexpr size_t longest = 40;
    if (text.size() <= longest) {
        return text;
    }
    return text.substr(0, 32) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string describe_unexpected(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x21 && byte < 0x7f) {
        return std::string("unexpected character '") + c + "'";
    }
    static const char hex[] = "0123456789abcdef";
    return std::string("unexpected byte 0x") + hex[byte >> 4] + hex[byte & 15];
}

class Reader {
public:
    // complete: the text is the whole rest of the scene.
    Reader(const std::string& text, bool complete, Place start) : text_(text), complete_(complete), place_(start) {}

    Place place() const { return place_; }

    // The next token; an error for an unterminated comment or a character
    // that no token starts with.
    Step next(Token* token, SceneError* error) {
        const Step skipped = skip_space_and_comments(error);
        if (skipped != Step::done) {
            return skipped;
        }
        token->line = place_.line;
        token->column = place_.column;
        token->text.clear();
        if (place_.at >= text_.size()) {
            token->kind = TokenKind::end;
            return Step::done;
        }
        const char c = text_[place_.at];
        if (is_identifier_start(c)) {
            token->kind = TokenKind::identifier;
            while (place_.at < text_.size() && is_identifier_part(text_[place_.at])) {
                token->text += take();
            }
            return at_open_end() ? Step::more : Step::done;
        }
        // A lone point at the end may yet start a number.
        if (c == '.' && place_.at + 1 == text_.size() && !complete_) {
            return Step::more;
        }
        // A number as C's preprocessor sees one: a digit, or a point and a
        // digit, then digits, letters, points and exponent signs; its form is
        // judged by the parser.
        if (is_digit(c) || (c == '.' && place_.at + 1 < text_.size() && is_digit(text_[place_.at + 1]))) {
            token->kind = TokenKind::number;
            while (place_.at < text_.size()) {
                const char d = text_[place_.at];
                const bool exponent_sign = (d == '+' || d == '-') && !token->text.empty() &&
                                           (token->text.back() == 'e' || token->text.back() == 'E');
                if (!(is_identifier_part(d) || d == '.' || exponent_sign)) {
                    break;
                }
                token->text += take();
            }
            return at_open_end() ? Step::more : Step::done;
        }
        // strchr would find the terminating NUL of its set too.
        if (c != '\0' && std::strchr("(),;&+-", c) != nullptr) {
            token->kind = TokenKind::punctuation;
            token->text = take();
            return Step::done;
        }
        error->line = place_.line;
        error->column = place_.column;
        error->message = describe_unexpected(c);
        return Step::error;
    }

private:
    // At the end of what has arrived, with more to come.
    bool at_open_end() const { return !complete_ && place_.at >= text_.size(); }

    char take() {
        const char c = text_[place_.at++];
        if (c == '\n') {
            ++place_.line;
            place_.column = 1;
        } else {
            ++place_.column;
        }
        return c;
    }

    Step skip_space_and_comments(SceneError* error) {
        while (place_.at < text_.size()) {
            const char c = text_[place_.at];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                take();
            } else if (c == '/' && place_.at + 1 == text_.size() && !complete_) {
                return Step::more;  // a comment may start here
            } else if (text_.compare(place_.at, 2, "//") == 0) {
                while (place_.at < text_.size() && text_[place_.at] != '\n') {
                    take();
                }
            } else if (text_.compare(place_.at, 2, "/*") == 0) {
                const Place start = place_;
                take();
                take();
                while (place_.at < text_.size() && text_.compare(place_.at, 2, "*/") != 0) {
                    take();
                }
                if (place_.at >= text_.size()) {
                    if (!complete_) {
                        return Step::more;
                    }
                    error->line = start.line;
                    error->column = start.column;
                    error->message = "unterminated comment";
                    return Step::error;
                }
                take();
                take();
            } else {
                return Step::done;
            }
        }
        return complete_ ? Step::done : Step::more;
    }

    const std::string& text_;
    bool complete_;
    Place place_;
};

// Whether text is a C decimal integer literal without suffix: digits only,
// no leading zero unless it is 0 (a leading zero would make it octal).
bool is_decimal_integer(const std::string& text) {
    if (text.empty() || (text.size() > 1 && text[0] == '0')) {
        return false;
    }
    for (char c : text) {
        if (!is_digit(c)) {
            return false;
        }
    }
    return true;
}

// Whether text is a C decimal floating literal (with an optional f or F):
// digits with a point, an exponent, or both.
bool is_decimal_floating(const std::string& text, bool* single) {
    size_t at = 0;
    size_t digits = 0;
    while (at < text.size() && is_digit(text[at])) {
        ++at;
        ++digits;
    }
    bool point = false;
    if (at < text.size() && text[at] == '.') {
        point = true;
        ++at;
        while (at < text.size() && is_digit(text[at])) {
            ++at;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    bool exponent = false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        size_t exponent_digits = 0;
        while (at < text.size() && is_digit(text[at])) {
            ++at;
            ++exponent_digits;
        }
        if (exponent_digits == 0) {
            return false;
        }
        exponent = true;
    }
    *single = at < text.size() && (text[at] == 'f' || text[at] == 'F');
    if (*single) {
        ++at;
    }
    return at == text.size() && (point || exponent);
}

// A non-negative double rounded to the nearest float, infinity beyond the
// range, without a conversion that C++ leaves undefined: every double below
// 2^128 - 2^103 (the largest float and half its last place) rounds to a
// float, the rest to infinity.
float double_to_float(double value) {
    const double largest = static_cast<double>(std::numeric_limits<float>::max());
    if (value <= largest) {
        return static_cast<float>(value);
    }
    return value < std::ldexp(1.0, 128) - std::ldexp(1.0, 103) ? std::numeric_limits<float>::max()
                                                                : std::numeric_limits<float>::infinity();
}

class Parser {
public:
    Parser(const std::string& text, bool complete, Place start, SceneError* error)
        : reader_(text, complete, start), error_(error) {}

    // Reads calls into reading->sources until the text ends (done), an error
    // (error) or the end of what has arrived (more); *taken is then where the
    // last whole call ends.
    Step parse(SceneReading* reading, Place* taken) {
        *taken = reader_.place();
        if (!advance()) {
            return outcome();
        }
        while (token_.kind != TokenKind::end) {
            SceneSource source{};
            bool added = false;
            if (!statement(reading->first, &source, &added)) {
                return outcome();
            }
            if (added) {
                reading->sources.push_back(source);
            }
            reading->first = false;
            *taken = reader_.place();
            if (!advance()) {
                return outcome();
            }
        }
        return Step::done;
    }

    // The whole text as one field's value, into that field of *source.
    bool lone_value(const SceneField& field, SceneSource* source) {
        return advance() && value(field, source) &&
               (token_.kind == TokenKind::end || fail("expected the end of the value, found " + found()));
    }

private:
    Step outcome() const { return more_ ? Step::more : Step::error; }

    // One statement, up to and including its ';', which stays the current
    // token: what follows it may not have arrived yet.
    bool statement(bool first, SceneSource* source, bool* added) {
        if (token_.kind != TokenKind::identifier) {
            return fail("expected source_list_add or the end of the scene");
        }
        if (token_.text == "source_list_init" && first) {
            return advance() && expect("(") && list_argument() && expect(")") && last(";");
        }
        if (token_.text == "source_list_add") {
            *added = true;
            if (!(advance() && expect("(") && list_argument())) {
                return false;
            }
            for (const SceneField& field : scene_fields) {
                if (!(expect(",") && value(field, source))) {
                    return false;
                }
            }
            return expect(")") && last(";");
        }
        if (token_.text == "source_list_init") {
            return fail("source_list_init may only stand first; expected source_list_add");
        }
        return fail("expected source_list_add, not '" + shortened(token_.text) + "'");
    }

    bool advance() {
        const Step step = reader_.next(&token_, error_);
        more_ = step == Step::more;
        return step == Step::done;
    }

    bool fail(const std::string& message) {
        error_->line = token_.line;
        error_->column = token_.column;
        error_->message = message;
        return false;
    }

    std::string found() const {
        if (token_.kind == TokenKind::end) {
            return "the end of the scene";
        }
        return "'" + shortened(token_.text) + "'";
    }

    bool is(const char* punctuation) const {
        return token_.kind == TokenKind::punctuation && token_.text == punctuation;
    }

    // The punctuation that ends a statement, not passed over.
    bool last(const char* punctuation) {
        return is(punctuation) || fail(std::string("expected '") + punctuation + "', found " + found());
    }

    bool expect(const char* punctuation) { return last(punctuation) && advance(); }

    // &name: the list, as a program passes it.
    bool list_argument() {
        if (!is("&")) {
            return fail("expected '&list', found " + found());
        }
        if (!advance()) {
            return false;
        }
        if (token_.kind != TokenKind::identifier) {
            return fail("expected the list's name after '&', found " + found());
        }
        return advance();
    }

    // An optional sign; true in *negative for a minus. Signs do not repeat.
    bool sign(bool* negative) {
        *negative = false;
        if (is("-") || is("+")) {
            *negative = is("-");
            return advance();
        }
        return true;
    }

    bool integer(int32_t* value) {
        bool negative = false;
        if (!sign(&negative)) {
            return false;
        }
        if (token_.kind != TokenKind::number || !is_decimal_integer(token_.text)) {
            return fail("expected a decimal integer, found " + found());
        }
        uint64_t magnitude = 0;
        if (!decimal_value(token_.text, negative ? 2147483648u : 2147483647u, &magnitude)) {
            return fail((negative ? "-" : "") + shortened(token_.text) + " is outside the range of int32_t");
        }
        *value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
        return advance();
    }

    // One field of a call into source, read as its kind of value says.
    bool value(const SceneField& field, SceneSource* source) {
        auto* at = reinterpret_cast<unsigned char*>(source) + field.offset;
        if (field.value == SceneValue::real) {
            float real_value = 0.0f;
            if (!real(&real_value)) {
                return false;
            }
            std::memcpy(at, &real_value, sizeof real_value);
            return true;
        }
        int32_t integer_value = 0;
        const bool read = field.value == SceneValue::kind   ? enumerator(scene_kinds, "a source kind", &integer_value)
                          : field.value == SceneValue::mode ? enumerator(scene_modes, "a blend mode", &integer_value)
                                                            : integer(&integer_value);
        if (read) {
            std::memcpy(at, &integer_value, sizeof integer_value);
        }
        return read;
    }

    template <size_t count>
    bool enumerator(const SceneName (&names)[count], const char* what, int32_t* value) {
        if (token_.kind == TokenKind::identifier) {
            for (const SceneName& n : names) {
                if (token_.text == n.name) {
                    *value = n.value;
                    return advance();
                }
            }
            return fail(std::string("expected ") + what + ", found '" + shortened(token_.text) + "'");
        }
        if (token_.kind == TokenKind::number || is("-") || is("+")) {
            return integer(value);
        }
        return fail(std::string("expected ") + what + ", found " + found());
    }

    // A float argument as C converts the constant: a floating constant with
    // f rounds to single precision directly, one without to double first and
    // then to single; an integer constant rounds to single precision directly
    // from its exact value. The sign, an operator of its own in C, applies
    // after the conversion, which rounds the same either way.
    bool real(float* value) {
        bool negative = false;
        if (!sign(&negative)) {
            return false;
        }
        bool single = false;
        float result = 0.0f;
        if (token_.kind == TokenKind::number && is_decimal_integer(token_.text)) {
            uint64_t magnitude = 0;
            if (!decimal_value(token_.text, std::numeric_limits<uint64_t>::max(), &magnitude)) {
                return fail((negative ? "-" : "") + shortened(token_.text) +
                            " is too large for an integer constant (at most 18446744073709551615)");
            }
            result = static_cast<float>(magnitude);
        } else if (token_.kind == TokenKind::number && is_decimal_floating(token_.text, &single)) {
            std::string digits = token_.text;
            if (single) {
                digits.pop_back();
            }
            // Rounded as IEEE 754 rounds to nearest: a value that rounds to
            // infinity is outside float's range.
            result = single ? decimal_to_float(digits) : double_to_float(decimal_to_double(digits));
            if (std::isinf(result)) {
                return fail((negative ? "-" : "") + shortened(token_.text) + " is outside the range of float");
            }
        } else {
            return fail("expected a decimal number, found " + found());
        }
        *value = negative ? -result : result;
        return advance();
    }

    Reader reader_;
    SceneError* error_;
    Token token_;
    bool more_ = false;
};

// Reads the calls of reading->pending; complete: no more text will come.
// Whole calls are taken out of pending.
Step read_pending(SceneReading* reading, bool complete, SceneError* error) {
    Place taken;
    Parser parser(reading->pending, complete, Place{0, reading->line, reading->column}, error);
    const Step step = parser.parse(reading, &taken);
    if (step == Step::more) {
        reading->pending.erase(0, taken.at);
        reading->line = taken.line;
        reading->column = taken.column;
        reading->tried = reading->pending.size();
    }
    return step;
}

}  // namespace

bool decimal_value(const std::string& digits, uint64_t limit, uint64_t* value) {
    if (digits.empty()) {
        return false;
    }
    uint64_t sum = 0;
    for (char c : digits) {
        if (!is_digit(c)) {
            return false;
        }
        const auto digit = static_cast<uint64_t>(c - '0');
        if (digit > limit || sum > (limit - digit) / 10) {
            return false;
        }
        sum = sum * 10 + digit;
    }
    *value = sum;
    return true;
}

bool scene_feed(SceneReading* reading, const char* data, size_t size, SceneError* error) {
    reading->pending.append(data, size);
    // Text that a try ran out of is tried again once it has doubled, so that
    // a long call is read a bounded number of times over.
    if (reading->pending.size() < 2 * reading->tried) {
        return true;
    }
    return read_pending(reading, false, error) != Step::error;
}

bool scene_finish(SceneReading* reading, SceneError* error) {
    if (read_pending(reading, true, error) != Step::done) {
        return false;
    }
    reading->pending.clear();
    return true;
}

bool scene_read_value(const std::string& text, const SceneField& field, SceneSource* source, SceneError* error) {
    SceneSource read = *source;
    Parser parser(text, true, Place{}, error);
    if (!parser.lone_value(field, &read)) {
        return false;
    }
    *source = read;
    return true;
}

bool parse_scene(const std::string& text, std::vector<SceneSource>* sources, SceneError* error) {
    SceneReading reading;
    Parser parser(text, true, Place{}, error);
    Place taken;
    if (parser.parse(&reading, &taken) != Step::done) {
        return false;
    }
    *sources = std::move(reading.sources);
    return true;
}
