// Scene files read as a small C tokenizer and a parser of two statement
// forms; every value is checked against its field's type.
#include "scene_file.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

// The accepted syntax in words. Reader and Parser below enforce these rules: comments and any
// whitespace, including the \r of CRLF, between tokens; source_list_init only as the first
// statement; and the listed forms for each argument.
const char* const scene_syntax =
    "A scene file holds the calls that a program makes, one call per statement:\n"
    "\n"
    "  source_list_init(&list);   (optional, first)\n"
    "  source_list_add(&list, KIND, MODE, SCALE, EXPONENT, X, Y, RED, GREEN, BLUE, RADIUS);\n"
    "\n"
    "  KIND      SOURCE_CONSTANT, SOURCE_POINT, SOURCE_HORIZONTAL, SOURCE_VERTICAL or an integer\n"
    "  MODE      BLEND_ADD, BLEND_SUBTRACT or an integer\n"
    "  SCALE, EXPONENT\n"
    "            decimal numbers as C writes them (1, 1.0f, -.5, 2e3f...); with an f the\n"
    "            value is rounded to single precision at once, without one through double,\n"
    "            as a C compiler does\n"
    "  the rest  decimal integers from -2147483648 to 2147483647\n"
    "\n"
    "Comments (// and /* */), blank lines and any spacing may stand between the\n"
    "parts; lines may end in LF or CRLF. For SOURCE_CONSTANT, X is the level in\n"
    "percent. The calls are taken in their order, as a program makes them.\n";

namespace {

// Once the text is used up, every later call to next gives an end token.
enum class TokenKind { end, identifier, number, punctuation };

// line and column are 1-based and point at the token's first character.
struct Token {
    TokenKind kind = TokenKind::end;
    std::string text;  // for punctuation, the one character
    int line = 1;
    int column = 1;
};

// Keeps a reference to the text, so the string passed in must outlive the Reader.
class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}

    // The next token, or false with error set (an unterminated comment or a
    // character that no token starts with).
    bool next(Token* token, SceneError* error) {
        if (!skip_space_and_comments(error)) {
            return false;
        }
        // The position is taken after skipping, so it marks where the token begins, not where the
        // whitespace began.
        token->line = line_;
        token->column = column_;
        token->text.clear();
        if (at_ >= text_.size()) {
            token->kind = TokenKind::end;
            return true;
        }
        const char c = text_[at_];
        if (is_identifier_start(c)) {
            token->kind = TokenKind::identifier;
            while (at_ < text_.size() && is_identifier_part(text_[at_])) {
                token->text += take();
            }
            return true;
        }
        // A number as C's preprocessor sees one: a digit, or a point and a
        // digit, then digits, letters, points and exponent signs; its form is
        // judged by the parser.
        if (is_digit(c) || (c == '.' && at_ + 1 < text_.size() && is_digit(text_[at_ + 1]))) {
            token->kind = TokenKind::number;
            while (at_ < text_.size()) {
                const char d = text_[at_];
                const bool exponent_sign = (d == '+' || d == '-') && !token->text.empty() &&
                                           (token->text.back() == 'e' || token->text.back() == 'E');
                if (!(is_identifier_part(d) || d == '.' || exponent_sign)) {
                    break;
                }
                token->text += take();
            }
            return true;
        }
        // The only characters a statement uses outside identifiers and numbers. A lone '/' or '*'
        // not starting a comment falls through to the error below.
        if (std::strchr("(),;&+-", c) != nullptr) {
            token->kind = TokenKind::punctuation;
            token->text = take();
            return true;
        }
        error->line = line_;
        error->column = column_;
        error->message = describe_unexpected(c);
        return false;
    }

private:
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }
    static bool is_identifier_start(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    }
    static bool is_identifier_part(char c) { return is_identifier_start(c) || is_digit(c); }

    // A printable ASCII character other than space is quoted as it is. Any other byte is shown as
    // two hex digits, so the message stays readable whatever the input holds.
    static std::string describe_unexpected(char c) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x21 && byte < 0x7f) {
            return std::string("unexpected character '") + c + "'";
        }
        static const char hex[] = "0123456789abcdef";
        return std::string("unexpected byte 0x") + hex[byte >> 4] + hex[byte & 15];
    }

    // The only way the position moves forward, so line and column stay right. A \r counts as one
    // column and the \n after it starts the next line, so CRLF files give the same line numbers as
    // LF ones.
    char take() {
        const char c = text_[at_++];
        if (c == '\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
        return c;
    }

    bool skip_space_and_comments(SceneError* error) {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                take();
            } else if (text_.compare(at_, 2, "//") == 0) {
                while (at_ < text_.size() && text_[at_] != '\n') {
                    take();
                }
            } else if (text_.compare(at_, 2, "/*") == 0) {
                const int line = line_;
                const int column = column_;
                take();
                take();
                while (at_ < text_.size() && text_.compare(at_, 2, "*/") != 0) {
                    take();
                }
                if (at_ >= text_.size()) {
                    error->line = line;
                    error->column = column;
                    error->message = "unterminated comment";
                    return false;
                }
                take();
                take();
            } else {
                return true;
            }
        }
        return true;
    }

    const std::string& text_;
    size_t at_ = 0;
    int line_ = 1;
    int column_ = 1;
};

// Whether text is a C decimal integer literal without suffix: digits only,
// no leading zero unless it is 0 (a leading zero would make it octal).
bool is_decimal_integer(const std::string& text) {
    // A leading zero is refused because C would read such a literal as octal. For example, "010"
    // fails while "0" and "10" pass.
    if (text.empty() || (text.size() > 1 && text[0] == '0')) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Whether text is a C decimal floating literal (with an optional f or F):
// digits with a point, an exponent, or both.
bool is_decimal_floating(const std::string& text, bool* single) {
    // digits counts digits on both sides of the point, so ".5" and "5." both pass and a lone "."
    // does not.
    size_t at = 0;
    size_t digits = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        ++at;
        ++digits;
    }
    bool point = false;
    if (at < text.size() && text[at] == '.') {
        point = true;
        ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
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
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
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
    // A point or an exponent is required, as C requires one before an f suffix. So "5f" is
    // rejected, "1.0f" passes with single set, and "2e3" passes as a double literal.
    return at == text.size() && (point || exponent);
}

// A non-negative double rounded to the nearest float, infinity beyond the
// range, without a conversion that C++ leaves undefined: every double below
// 2^128 - 2^103 (the largest float and half its last place) rounds to a
// float, the rest to infinity.
float double_to_float(double value) {
    // Values no greater than the largest float are converted directly, which rounds to nearest.
    // Only larger values need the explicit threshold below.
    const double largest = static_cast<double>(std::numeric_limits<float>::max());
    if (value <= largest) {
        return static_cast<float>(value);
    }
    return value < std::ldexp(1.0, 128) - std::ldexp(1.0, 103) ? std::numeric_limits<float>::max()
                                                                : std::numeric_limits<float>::infinity();
}

class Parser {
public:
    Parser(const std::string& text, SceneError* error) : reader_(text), error_(error) {}

    // The first token is read before the loop. Each pass handles one whole statement and leaves
    // token_ on the token after its ';'. first becomes false after the first statement, so
    // source_list_init is accepted only there.
    bool parse(std::vector<SceneSource>* sources) {
        if (!advance()) {
            return false;
        }
        bool first = true;
        while (token_.kind != TokenKind::end) {
            if (token_.kind != TokenKind::identifier) {
                return fail("expected source_list_add or the end of the scene");
            }
            if (token_.text == "source_list_init" && first) {
                if (!advance() || !expect("(") || !list_argument() || !expect(")") || !expect(";")) {
                    return false;
                }
            } else if (token_.text == "source_list_add") {
                SceneSource source{};
                // The && chain stops at the first failure. fail or the Reader has already filled
                // error_ by then, so just returning false keeps the first error.
                if (!advance() || !expect("(") || !list_argument() || !expect(",") ||
                    !enumerator(kind_names, "a source kind", &source.kind) || !expect(",") ||
                    !enumerator(mode_names, "a blend mode", &source.mode) || !expect(",") ||
                    !real(&source.scale) || !expect(",") || !real(&source.exponent) || !expect(",") ||
                    !integer(&source.x) || !expect(",") || !integer(&source.y) || !expect(",") ||
                    !integer(&source.red) || !expect(",") || !integer(&source.green) || !expect(",") ||
                    !integer(&source.blue) || !expect(",") || !integer(&source.radius) || !expect(")") ||
                    !expect(";")) {
                    return false;
                }
                // A source is appended only after its whole statement, ';' included, has been
                // read.
                sources->push_back(source);
            } else if (token_.text == "source_list_init") {
                return fail("source_list_init may only stand first; expected source_list_add");
            } else {
                return fail("expected source_list_add, not '" + token_.text + "'");
            }
            first = false;
        }
        return true;
    }

private:
    // Both tables end with a null name, which is where enumerator's search stops.
    struct Name {
        const char* name;
        int32_t value;
    };
    static constexpr Name kind_names[] = {{"SOURCE_CONSTANT", SOURCE_CONSTANT},
                                          {"SOURCE_POINT", SOURCE_POINT},
                                          {"SOURCE_HORIZONTAL", SOURCE_HORIZONTAL},
                                          {"SOURCE_VERTICAL", SOURCE_VERTICAL},
                                          {nullptr, 0}};
    static constexpr Name mode_names[] = {{"BLEND_ADD", BLEND_ADD}, {"BLEND_SUBTRACT", BLEND_SUBTRACT}, {nullptr, 0}};

    bool advance() { return reader_.next(&token_, error_); }

    // Always returns false, so callers can write return fail(...). The position reported is that
    // of the current token.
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
        return "'" + token_.text + "'";
    }

    bool is(const char* punctuation) const {
        return token_.kind == TokenKind::punctuation && token_.text == punctuation;
    }

    // On a match the punctuation is consumed and the next token is read. Otherwise the message
    // names what was found instead.
    bool expect(const char* punctuation) {
        if (!is(punctuation)) {
            return fail(std::string("expected '") + punctuation + "', found " + found());
        }
        return advance();
    }

    // &name: the list, as a program passes it.
    bool list_argument() {
        // Any identifier after '&' is accepted as the list's name. It is not compared with the
        // name given to source_list_init.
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
        // The sign is a token of its own, so "- 5" works like "-5". After one sign a number must
        // follow, so "--5" fails in the caller.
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
        // Up to 11 digits are compared exactly; more are out of range anyway.
        const bool too_long = token_.text.size() > 10;
        const long long magnitude = too_long ? 0 : std::strtoll(token_.text.c_str(), nullptr, 10);
        // The limits differ by one: -2147483648 is accepted but 2147483648 is not.
        const long long limit = negative ? 2147483648LL : 2147483647LL;
        if (too_long || magnitude > limit) {
            return fail((negative ? "-" : "") + token_.text + " is outside the range of int32_t");
        }
        *value = static_cast<int32_t>(negative ? -magnitude : magnitude);
        return advance();
    }

    // Takes a name from the table or a signed integer. An integer is stored as it is, whether or
    // not it matches any name. An unknown identifier is refused.
    bool enumerator(const Name* names, const char* what, int32_t* value) {
        if (token_.kind == TokenKind::identifier) {
            for (const Name* n = names; n->name != nullptr; ++n) {
                if (token_.text == n->name) {
                    *value = n->value;
                    return advance();
                }
            }
            return fail(std::string("expected ") + what + ", found '" + token_.text + "'");
        }
        if (token_.kind == TokenKind::number || is("-") || is("+")) {
            return integer(value);
        }
        return fail(std::string("expected ") + what + ", found " + found());
    }

    // A float argument as C converts it: a literal with f is rounded to
    // single precision directly; one without, or an integer, is a double
    // first and then rounded to single.
    bool real(float* value) {
        bool negative = false;
        if (!sign(&negative)) {
            return false;
        }
        bool single = false;
        const bool floating = token_.kind == TokenKind::number && is_decimal_floating(token_.text, &single);
        if (!floating && !(token_.kind == TokenKind::number && is_decimal_integer(token_.text))) {
            return fail("expected a decimal number, found " + found());
        }
        std::string digits = token_.text;
        if (single) {
            // The suffix is stripped so that only the literal's digits are converted.
            digits.pop_back();
        }
        // Rounded as IEEE 754 rounds to nearest: a value that rounds to
        // infinity is outside float's range.
        const float result = single ? std::strtof(digits.c_str(), nullptr)
                                    : double_to_float(std::strtod(digits.c_str(), nullptr));
        // Only overflow is an error. A value too small for float becomes zero or a subnormal and
        // is accepted.
        if (std::isinf(result)) {
            return fail((negative ? "-" : "") + token_.text + " is outside the range of float");
        }
        *value = negative ? -result : result;
        return advance();
    }

    Reader reader_;
    SceneError* error_;
    Token token_;
};

}  // namespace

bool parse_scene(const std::string& text, std::vector<SceneSource>* sources, SceneError* error) {
    // Sources are parsed into a local vector, so *sources is left untouched when parsing fails.
    std::vector<SceneSource> parsed;
    Parser parser(text, error);
    if (!parser.parse(&parsed)) {
        return false;
    }
    *sources = std::move(parsed);
    return true;
}
