// The processor a waiting program gives back, by the form it takes, and the
// machines that answer it. A waiting loop's turns are its keyboard polls that
// find nothing: each turn that goes on waiting gives the processor back once,
// in every form its machine may answer.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/virtual_pc/VirtualPc.h"

struct GiveBacks {
    uint32_t desqView = 0, release = 0, dosIdle = 0;

    static GiveBacks Counted(const vpc::VirtualPc& machine) {
        return {machine.TimeSliceReleases(), machine.ReleaseCalls(), machine.DosIdleCalls()};
    }
    GiveBacks operator-(const GiveBacks& o) const {
        return {desqView - o.desqView, release - o.release, dosIdle - o.dosIdle};
    }
    GiveBacks operator+(const GiveBacks& o) const {
        return {desqView + o.desqView, release + o.release, dosIdle + o.dosIdle};
    }
    bool operator==(const GiveBacks& o) const {
        return desqView == o.desqView && release == o.release && dosIdle == o.dosIdle;
    }
};

inline std::ostream& operator<<(std::ostream& out, const GiveBacks& g) {
    return out << "{DESQview " << g.desqView << ", release " << g.release << ", DOS idle " << g.dosIdle << "}";
}

// A machine a waiting program may find, and what one turn of the wait calls
// there: the release call goes out from DOS 3 on, DOS's idle call unless a
// host took the release, DESQview's pause under DESQview.
struct IdleMachine {
    const char* name;
    enum class Setup { PlainDos, Dos2, DosIdleHandler, HostTakesRelease, DesqView } setup;
    GiveBacks perTurn;

    void Prepare(vpc::VirtualPc& machine) const {
        switch (setup) {
            case Setup::PlainDos: break;
            case Setup::Dos2: machine.SetDosVersion(2, 11); break;
            case Setup::DosIdleHandler: machine.InstallIdleHost(vpc::IdleHost::DosIdleOnly); break;
            case Setup::HostTakesRelease: machine.InstallIdleHost(vpc::IdleHost::TakesTheRelease); break;
            case Setup::DesqView: machine.InstallDesqView(0x021A); break;
        }
    }
};

inline const std::vector<IdleMachine>& IdleMachines() {
    using Setup = IdleMachine::Setup;
    static const std::vector<IdleMachine> machines = {
        {"plain DOS 5, nobody answers", Setup::PlainDos, {0, 1, 1}},
        {"DOS 2.11, no multiplex interrupt asked", Setup::Dos2, {0, 0, 1}},
        {"an idle handler on DOS's idle call only", Setup::DosIdleHandler, {0, 1, 1}},
        {"a host that takes the release", Setup::HostTakesRelease, {0, 1, 0}},
        {"DESQview", Setup::DesqView, {1, 1, 1}},
    };
    return machines;
}

// The give-backs counted at each empty keyboard poll, for the turns between.
class TurnRecorder {
public:
    explicit TurnRecorder(vpc::VirtualPc& machine) : machine_(machine) {}
    void Poll() { counted_.push_back(GiveBacks::Counted(machine_)); }
    size_t Polls() const { return counted_.size(); }
    // What was given back between poll `i` and the next (from 0).
    GiveBacks Turn(size_t i) const { return counted_.at(i + 1) - counted_.at(i); }

private:
    vpc::VirtualPc& machine_;
    std::vector<GiveBacks> counted_;
};
