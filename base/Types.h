// Fixed-width integers, without the standard library (the DOS build is
// freestanding).
#pragma once

typedef unsigned char uint8_t;
typedef signed char int8_t;
typedef unsigned short uint16_t;
typedef signed short int16_t;
typedef unsigned int uint32_t;
typedef signed int int32_t;
// For the figures of a disk of more than 4 GB; a DOS program multiplies and
// compares them, and divides them only by its own long division (the DOS
// build has no library of the compiler's).
typedef __UINT64_TYPE__ uint64_t;  // as the host's own headers have it
typedef unsigned long uintptr_t;

static_assert(sizeof(uint16_t) == 2 && sizeof(uint32_t) == 4 && sizeof(uint64_t) == 8, "integer widths");
