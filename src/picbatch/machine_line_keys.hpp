#pragma once
// The line editor's keys come from the machine's keyboard buffer, with the statement check
// acting while it waits.

#include "keys/line_editor.hpp"
#include "picbatch/machine.hpp"
#include "picbatch/program_control.hpp"

namespace doomtools::picbatch {

class MachineLineKeys : public LineKeys {
  public:
    explicit MachineLineKeys(Machine& machine) : machine_(machine) {}

    Key waitKey() override { return waitForKey(machine_); }

    std::optional<Key> takeWaitingKey() override {
        machine_.takeInput();
        return machine_.keys().take();
    }

    [[noreturn]] void breakProgram() override { picbatch::breakProgram(machine_); }

  private:
    Machine& machine_;
};

}  // namespace doomtools::picbatch
