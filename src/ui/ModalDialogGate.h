#pragma once
// One of the main window's dialogs at a time. The tray menu stays usable while a dialog is open
// (its messages reach the main window), so a second request must not stack a second dialog on
// the first: the open one is brought forward instead.
class CModalDialogGate {
public:
    // Holds the gate while a dialog runs; an empty one was refused.
    class Pass {
    public:
        Pass() = default;
        explicit Pass(CModalDialogGate* gate) : gate_(gate) {}
        Pass(Pass&& other) noexcept : gate_(other.gate_) { other.gate_ = nullptr; }
        Pass& operator=(Pass&&) = delete;
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        ~Pass() {
            if (gate_) {
                gate_->open_ = false;
            }
        }
        explicit operator bool() const { return gate_ != nullptr; }

    private:
        CModalDialogGate* gate_ = nullptr;
    };

    // A pass when no dialog is open; an empty one otherwise.
    Pass Enter() {
        if (open_) {
            return Pass();
        }
        open_ = true;
        return Pass(this);
    }
    bool IsOpen() const { return open_; }

private:
    bool open_ = false;
};
