#pragma once

struct ToolEntry {
    const char* name;  // upper case, without .EXE
    void (*main)();
};

extern const ToolEntry kTools[];  // ends with a null entry
