// Decimal numbers of the scene syntax converted the same under every
// locale: strtod and printf follow LC_NUMERIC, which a program sets with
// setlocale (GTK and Qt programs do, and Python's locale.setlocale), and in
// a locale with a decimal comma they would read "1.5" as 1 and write "1,5".
// Every conversion rounds to nearest, ties to even, as the C library does
// in the "C" locale.
#ifndef SCENE_SCENE_NUMBERS_H
#define SCENE_SCENE_NUMBERS_H

#include <string>

// The nearest float, or double, to a decimal number: an optional minus,
// digits with an optional point, and an optional exponent (e, a sign, digits),
// as the reader has checked it; infinity beyond the type's range, zero below
// half its least subnormal.
float decimal_to_float(const std::string& text);
double decimal_to_double(const std::string& text);

// value as printf's "%.*e" writes it with precision digits after the point:
// "-2.5e-07" for -2.5e-7 and 1. value is finite.
std::string scientific_text(double value, int precision);

#endif
