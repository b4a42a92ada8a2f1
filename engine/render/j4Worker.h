#pragma once
// The base of the engine's small software workers: the caller fills a
// worker's input members and output pointers and runs its operation. Workers
// keep nothing between calls, allocate nothing and borrow every array.
class j4Worker {
public:
    virtual ~j4Worker() = default;
    virtual void Execute() = 0;
};
