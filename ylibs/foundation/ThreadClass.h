#pragma once

#include <memory>
#include <thread>

// One thread whose body is Run(). Never ended by force: the owner makes Run
// return, then waits with WaitForExit before destroying the object.
class ThreadClass {
public:
    // Priority codes; any other value means normal.
    enum {
        PRIORITY_ABOVE_NORMAL = 0,
        PRIORITY_BELOW_NORMAL = 1,
        PRIORITY_HIGHEST = 2,
        PRIORITY_IDLE = 3,
        PRIORITY_LOWEST = 4,
        PRIORITY_NORMAL = 5,
        PRIORITY_TIME_CRITICAL = 6,
    };

    ThreadClass();
    ThreadClass(const ThreadClass&) = delete;
    ThreadClass& operator=(const ThreadClass&) = delete;
    virtual ~ThreadClass();

    virtual void Run();
    // True when a thread was created; false also while one is still held.
    virtual bool Start();
    // Lets go of the thread (it runs on until Run returns); 1, or 0 on failure.
    virtual int Stop();

    // Best effort: a refusal of the system is ignored.
    void SetPriority(int code);
    int GetPriority() const { return priority_; }
    // 1 when no thread is held or it ended within ms (then it is released); 0 otherwise.
    int WaitForExit(int ms);

private:
    struct State;
    static void Procedure(ThreadClass* self, std::shared_ptr<State> state);

    std::thread thread_;
    std::shared_ptr<State> state_;  // shared with the running thread
    int priority_ = PRIORITY_NORMAL;
};
