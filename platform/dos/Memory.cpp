// The memory routines the compiler calls for block copies and clears; the
// DOS build has no C library to supply them.
#include "base/Types.h"

extern "C" {

void* memcpy(void* destination, const void* source, __SIZE_TYPE__ count) {
    void* result = destination;
    asm volatile("rep movsb" : "+D"(destination), "+S"(source), "+c"(count) : : "memory");
    return result;
}

void* memmove(void* destination, const void* source, __SIZE_TYPE__ count) {
    if (destination <= source) return memcpy(destination, source, count);
    void* result = destination;
    char* to = static_cast<char*>(destination) + count - 1;
    const char* from = static_cast<const char*>(source) + count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
    return result;
}

void* memset(void* destination, int value, __SIZE_TYPE__ count) {
    void* result = destination;
    asm volatile("rep stosb" : "+D"(destination), "+c"(count) : "a"(value) : "memory");
    return result;
}

int memcmp(const void* left, const void* right, __SIZE_TYPE__ count) {
    const uint8_t* a = static_cast<const uint8_t*>(left);
    const uint8_t* b = static_cast<const uint8_t*>(right);
    for (; count != 0; --count, ++a, ++b)
        if (*a != *b) return *a - *b;
    return 0;
}

}
