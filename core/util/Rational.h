#pragma once

#include <cstdint>

// A signed fraction as the hosts hand out times and rates: the numerator carries the sign, the
// denominator never does. `magnitude` and `negative` describe the numerator once normalised.
struct Rational {
    int64_t numerator = 0;
    uint64_t denominator = 1;
    uint64_t magnitude = 0;
    bool negative = false;
};

// Reduces to lowest terms in place and refreshes `magnitude` and `negative`. A denominator of 0
// keeps 0 (the numerator becomes its sign); 0/0 has no divisor and stays 0/0.
void NormaliseRational(Rational& value);

// num/den normalised, the sign of a negative denominator moved onto the numerator: how the hosts'
// signed tick counts and rates become a Rational.
Rational MakeRational(int64_t num, int64_t den);
