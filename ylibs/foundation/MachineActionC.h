#pragma once

// What a transition, an entry or an exit of a state machine runs.
class MachineActionBaseC {
public:
    virtual ~MachineActionBaseC() = default;
    virtual void Run() = 0;
};

// Calls one member function of the machine's owner.
template <class Owner>
class MachineActionC : public MachineActionBaseC {
public:
    using Function = void (Owner::*)();

    MachineActionC(Owner* owner, Function fn) : owner_(owner), fn_(fn) {}

    void Run() override {
        if (owner_ != nullptr && fn_ != nullptr) (owner_->*fn_)();
    }

private:
    Owner* owner_;
    Function fn_;
};
