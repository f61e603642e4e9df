#pragma once
// The stop signal as the main window sees it: a question asked from its timer, which never waits
// and consumes the signal when it answers yes. The application answers it from the stop event
// (CMclEvent); the window knows neither.
class IStopSignal {
public:
    virtual ~IStopSignal() = default;
    virtual bool IsStopSignalled() = 0;
};
