#include "core/util/Rational.h"

void NormaliseRational(Rational& value) {
    value.negative = value.numerator < 0;
    // Negating in unsigned arithmetic keeps the most negative numerator representable.
    const uint64_t magnitude = value.negative ? 0 - static_cast<uint64_t>(value.numerator)
                                              : static_cast<uint64_t>(value.numerator);

    uint64_t a = magnitude;
    uint64_t b = value.denominator;
    while (b != 0) {
        const uint64_t rest = a % b;
        a = b;
        b = rest;
    }
    const uint64_t divisor = a;
    if (divisor == 0) {
        // 0/0: nothing to reduce by; the value stays as it came.
        value.magnitude = 0;
        return;
    }

    value.magnitude = magnitude / divisor;
    value.denominator /= divisor;
    // Two's-complement conversion: -(2^63) maps back to the most negative numerator.
    value.numerator = static_cast<int64_t>(value.negative ? 0 - value.magnitude : value.magnitude);
}

Rational MakeRational(int64_t num, int64_t den) {
    Rational r;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    r.numerator = num;
    r.denominator = static_cast<uint64_t>(den);
    NormaliseRational(r);
    return r;
}
