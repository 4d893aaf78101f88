// What the host tests share: a virtual PC and a way to run a piece of code as
// a program on it, through the real run time.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/virtual_pc/VirtualPc.h"

class MachineTest : public ::testing::Test {
protected:
    // Runs `program` as the tool's main routine; returns the ERRORLEVEL.
    int RunProgram(vpc::VirtualPc::Program program, const std::string& commandTail = "") {
        return machine.Run(std::move(program), commandTail);
    }
    std::string Output() const { return machine.StdOutBytes(); }

    vpc::VirtualPc machine;
};
