#pragma once
// The main window's two dialogs, run modally over it. Events keep reaching the main window while
// one of them is open.
class CVazezozeData;

class IModalDialogs {
public:
    virtual ~IModalDialogs() = default;
    // Runs the properties dialog on its own copy of the configuration; true when the user pressed
    // OK (the copy was saved).
    virtual bool RunProperties(const CVazezozeData& config) = 0;
    virtual void RunAbout() = 0;
    // The agent's end: a dialog that is open ends as its Cancel would and its box is closed, so
    // that the main window can end too; from then on no dialog and no box of theirs opens.
    virtual void EndOpenDialogs() = 0;
};
