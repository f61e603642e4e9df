#pragma once
// Modal message boxes: the one way the agent tells the user about a failure.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

namespace mbstyle {
inline constexpr std::uint32_t kOk = 0x00000000;               // MB_OK
inline constexpr std::uint32_t kYesNo = 0x00000004;            // MB_YESNO
inline constexpr std::uint32_t kIconQuestion = 0x00000020;     // MB_ICONQUESTION
inline constexpr std::uint32_t kDefaultButton2 = 0x00000100;   // MB_DEFBUTTON2
inline constexpr std::uint32_t kIconError = 0x00000010;        // MB_ICONERROR
inline constexpr std::uint32_t kIconExclamation = 0x00000030;  // MB_ICONEXCLAMATION
inline constexpr std::uint32_t kIconInformation = 0x00000040;  // MB_ICONINFORMATION
inline constexpr std::uint32_t kTaskModal = 0x00002000;        // MB_TASKMODAL
inline constexpr std::uint32_t kSetForeground = 0x00010000;    // MB_SETFOREGROUND
}  // namespace mbstyle

namespace mbanswer {
inline constexpr int kYes = 6;  // IDYES
}  // namespace mbanswer

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // Shows the box and waits until the user closes it; answers the button pressed (IDOK = 1).
    virtual int Show(std::u16string_view text, std::u16string_view caption,
                     std::uint32_t style) = 0;
    // Closes the box that Show has open, as its OK button would, from a handler that runs while
    // it is open (the box's own loop dispatches the window's messages); nothing when none is
    // open. Boxes that nobody needs to close from outside keep this default.
    virtual void CloseOpen() {}
};

}  // namespace platform
