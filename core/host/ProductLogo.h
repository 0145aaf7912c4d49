#pragma once

#include <cstddef>

// The product logo shown on the About page: a PNG image in the program's constant data.
const unsigned char* ProductLogoData();
size_t ProductLogoSize();
