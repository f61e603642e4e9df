#pragma once
// The stop signal as the main window sees it: a question asked from its timer, which never waits
// and consumes the signal when it answers yes.
class IStopSignal {
public:
    virtual ~IStopSignal() = default;
    virtual bool IsStopSignalled() = 0;
};
