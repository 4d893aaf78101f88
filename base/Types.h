// Fixed-width integers, without the standard library (the DOS build is
// freestanding).
#pragma once

typedef unsigned char uint8_t;
typedef signed char int8_t;
typedef unsigned short uint16_t;
typedef signed short int16_t;
typedef unsigned int uint32_t;
typedef signed int int32_t;
typedef unsigned long uintptr_t;

static_assert(sizeof(uint16_t) == 2 && sizeof(uint32_t) == 4, "integer widths");
