// The dialogs' adapters against the real system: the big icon drawn into a memory bitmap and
// checked pixel by pixel, and the check list on a real owner-drawn list box, driven by the
// messages a user's mouse and keyboard produce.
#include <gtest/gtest.h>

#include "platform/accessible.h"
#include "platform/fake/check_list_fake.h"
#include "platform/fake/dialog_fake.h"
#include "platform/win32/com_apartment.h"
#include "platform/win32/scoped_handle.h"
#include "support/accessible_probe.h"
#include "ui/BigIcon.h"
#include "ui/win32/about_box_win32.h"
#include "ui/win32/check_list_win32.h"

using namespace platform;

namespace {

// The three channels differ, so a mix-up of red and blue would show, and the colour is none of the
// black, dark gray and white that the frame is checked for.
constexpr COLORREF kBackground = RGB(0x30, 0x90, 0x60);

// A 32-bit bitmap whose pixels the test reads directly.
class MemoryBitmap {
public:
    // Builds the bitmap, selects it into its own memory context and fills it with kBackground, so
    // any pixel that drawing leaves alone can be recognised later.
    MemoryBitmap(int width, int height) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // With a positive height row 0 would be the bottom line, and At would read the picture
        // upside down.
        info.bmiHeader.biHeight = -height;  // top-down
        info.bmiHeader.biPlanes = 1;
        // At 32 bits a pixel fills one DWORD and rows need no padding, so a row is exactly width_
        // DWORDs long.
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_.Reset(::CreateCompatibleDC(nullptr));
        // The pixel memory behind bits_ belongs to the bitmap and is valid only as long as bitmap_
        // lives.
        bitmap_.Reset(::CreateDIBSection(dc_.Get(), &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
        previous_ = ::SelectObject(dc_.Get(), bitmap_.Get());
        RECT all{0, 0, width, height};
        win32::ScopedGdiObject brush(::CreateSolidBrush(kBackground));
        ::FillRect(dc_.Get(), &all, static_cast<HBRUSH>(brush.Get()));
    }
    // GDI does not delete a bitmap that is still selected into a context. This body runs before
    // the members are destroyed, so the old bitmap is back in place when bitmap_ and then dc_ go.
    ~MemoryBitmap() { ::SelectObject(dc_.Get(), previous_); }
    HDC Dc() const { return dc_.Get(); }
    COLORREF At(int x, int y) const {
        ::GdiFlush();
        // GDI may batch drawing calls, hence the flush before the memory is read directly. There
        // is no range check: x and y must lie inside the bitmap.
        const DWORD pixel = static_cast<const DWORD*>(bits_)[y * width_ + x];
        // The bitmap stores red in the higher byte, a COLORREF in the lowest, so the channels are
        // reordered. The background is 0x00309060 in memory and 0x00609030 as a COLORREF.
        return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }

private:
    int width_;
    int height_;
    void* bits_ = nullptr;
    win32::ScopedMemoryDc dc_;
    win32::ScopedGdiObject bitmap_;
    HGDIOBJ previous_ = nullptr;
};

}  // namespace

// The same picture whatever the request's action and state; frame, shadow and icon where the
// geometry puts them.
TEST(BigIconOnTheSystem, DrawsFrameShadowAndIconIntoARealBitmapForEveryActionAndState) {
    const int ix = ::GetSystemMetrics(SM_CXICON);
    const int iy = ::GetSystemMetrics(SM_CYICON);
    // The icon is drawn at twice its size plus 8 pixels for frame and shadow. With 32-pixel icons
    // w and h are 72: the outline runs from 0 to 67, the icon from 2 to 65 and the shadow from 68
    // to 71.
    const int w = 2 * ix + 8;
    const int h = 2 * iy + 8;
    HWND button = ::CreateWindowExW(0, L"BUTTON", L"", WS_POPUP | BS_OWNERDRAW, 0, 0, w, h, nullptr,
                                    nullptr, nullptr, nullptr);
    ASSERT_NE(button, nullptr);
    win32::ScopedWindow owner(button);
    FakeDialog dialog;
    // The fake dialog has to report the same icon size as the system, or the drawn geometry would
    // not fit the w and h computed above.
    dialog.metrics = {{sm::kCxIcon, ix}, {sm::kCyIcon, iy}};
    CBigIcon icon(dialog, 2016);
    const COLORREF black = RGB(0, 0, 0);
    const COLORREF darkGray = RGB(0x40, 0x40, 0x40);

    std::vector<COLORREF> first;
    // Three actions times five states make fifteen drawings, each on a fresh bitmap so that
    // nothing from an earlier one can hide a missing part.
    for (UINT action : {UINT{ODA_DRAWENTIRE}, UINT{ODA_FOCUS}, UINT{ODA_SELECT}}) {
        for (UINT state : {0u, UINT{ODS_FOCUS}, UINT{ODS_SELECTED}, UINT{ODS_DISABLED},
                           UINT{ODS_SELECTED | ODS_FOCUS}}) {
            MemoryBitmap bitmap(w, h);
            DRAWITEMSTRUCT request{};
            request.CtlType = ODT_BUTTON;
            request.CtlID = 2016;
            request.itemAction = action;
            request.itemState = state;
            request.hwndItem = button;
            request.hDC = bitmap.Dc();
            request.rcItem = {0, 0, w, h};
            DrawBigIcon(icon, request, ::GetModuleHandleW(nullptr));
            SCOPED_TRACE(testing::Message() << "action " << action << " state " << state);

            for (int i = 0; i <= w - 5; ++i) {
                ASSERT_EQ(bitmap.At(i, 0), black) << "top outline at " << i;
                ASSERT_EQ(bitmap.At(i, h - 5), black) << "bottom outline at " << i;
            }
            for (int j = 0; j <= h - 5; ++j) {
                ASSERT_EQ(bitmap.At(0, j), black) << "left outline at " << j;
                ASSERT_EQ(bitmap.At(w - 5, j), black) << "right outline at " << j;
            }
            // The shadow is the frame moved by 4 pixels right and down, so the right strip starts
            // at row 4 and the bottom strip at column 4.
            for (int j = 4; j < h; ++j) {
                for (int i = w - 4; i < w; ++i) {
                    ASSERT_EQ(bitmap.At(i, j), darkGray) << "right shadow at " << i << "," << j;
                }
            }
            for (int i = 4; i < w; ++i) {
                for (int j = h - 4; j < h; ++j) {
                    ASSERT_EQ(bitmap.At(i, j), darkGray) << "bottom shadow at " << i << "," << j;
                }
            }
            // The shift leaves two 4 by 4 squares uncovered, at the top right and the bottom left.
            // The second check swaps the coordinates to reach the other square, which relies on
            // the picture being as high as it is wide.
            for (int i = w - 4; i < w; ++i) {
                for (int j = 0; j < 4; ++j) {
                    ASSERT_EQ(bitmap.At(i, j), kBackground) << "corner left alone";
                    ASSERT_EQ(bitmap.At(j, i), kBackground) << "corner left alone";
                }
            }
            // Between outline and icon one pixel of the frame's inside, in the context's brush.
            const COLORREF white = RGB(0xFF, 0xFF, 0xFF);
            // For a width of 72 this ring lies at 1 and 66, just inside the outline at 0 and 67.
            // As with the corners, one counter serves both directions because the picture is
            // square.
            for (int k = 1; k <= w - 6; ++k) {
                ASSERT_EQ(bitmap.At(k, 1), white) << "inside at " << k << ",1";
                ASSERT_EQ(bitmap.At(1, k), white) << "inside at 1," << k;
                ASSERT_EQ(bitmap.At(k, h - 6), white) << "inside at " << k << "," << h - 6;
                ASSERT_EQ(bitmap.At(w - 6, k), white) << "inside at " << w - 6 << "," << k;
            }
            // The icon covers 2 .. w-7: its transparent parts show the background as it was
            // before the frame, its ink the rest.
            int ink = 0;
            // Ink is any pixel in the icon's area that no longer has the background colour,
            // whatever its own colour is, so the test does not depend on the icon's artwork.
            for (int j = 2; j < h - 6; ++j) {
                for (int i = 2; i < w - 6; ++i) {
                    ink += bitmap.At(i, j) != kBackground ? 1 : 0;
                }
            }
            RecordProperty("IconInkPixels", ink);
            // Loose bounds on both sides: for 72 by 72 the area has 64 * 64 = 4096 pixels, so more
            // than 409 must be ink and fewer than 4096. A solid block fails as surely as an empty
            // area.
            EXPECT_GT(ink, (w - 8) * (h - 8) / 10) << "the icon is drawn";
            EXPECT_LT(ink, (w - 8) * (h - 8)) << "the background shows through";

            std::vector<COLORREF> all;
            for (int j = 0; j < h; ++j) {
                for (int i = 0; i < w; ++i) {
                    all.push_back(bitmap.At(i, j));
                }
            }
            // The first drawing becomes the reference for the other fourteen.
            if (first.empty()) {
                first = all;
            } else {
                // Compared as a single bool, so a failure prints this message and not thousands of
                // pixel values.
                EXPECT_TRUE(all == first) << "the picture differs from the first one";
            }
        }
    }
}

// A missing icon must stop the drawing before it begins: not just the icon but also frame and
// shadow have to stay away, so the whole bitmap is compared with its fill colour.
TEST(BigIconOnTheSystem, WithoutIcon100NothingIsDrawn) {
    const int w = 72;
    MemoryBitmap bitmap(w, w);
    HWND button = ::CreateWindowExW(0, L"BUTTON", L"", WS_POPUP | BS_OWNERDRAW, 0, 0, w, w, nullptr,
                                    nullptr, nullptr, nullptr);
    win32::ScopedWindow owner(button);
    FakeDialog dialog;
    CBigIcon icon(dialog, 2016);
    DRAWITEMSTRUCT request{};
    request.hwndItem = button;
    request.hDC = bitmap.Dc();
    request.rcItem = {0, 0, w, w};
    // kernel32 has no icon 100.
    DrawBigIcon(icon, request, ::GetModuleHandleW(L"kernel32.dll"));
    for (int j = 0; j < w; ++j) {
        for (int i = 0; i < w; ++i) {
            ASSERT_EQ(bitmap.At(i, j), kBackground) << i << "," << j;
        }
    }
}

// Holds a real list box under a hidden parent window, with the control and its logic attached as a
// dialog would have them. Input goes in as window messages, and changes_ collects what the parent
// is told. Member order matters: logic_ refers to control_ and must be declared after it.
class CheckListOnTheSystem : public ::testing::Test {
protected:
    void SetUp() override {
        parent_.Reset(::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 200, nullptr,
                                        nullptr, nullptr, nullptr));
        ASSERT_TRUE(parent_);
        // A parent that counts the check-change notifications.
        ::SetWindowLongPtrW(parent_.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // The user data is set before the procedure is swapped, because ParentProc takes the
        // fixture from it for each message and would otherwise follow a null pointer.
        previous_ = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
            parent_.Get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ParentProc)));
        list_ = ::CreateWindowExW(0, L"LISTBOX", L"",
                                  WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                                      LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                                  0, 0, 200, 150, parent_.Get(),
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(1001)), nullptr,
                                  nullptr);
        ASSERT_NE(list_, nullptr);
        // The control needs its window before the strings go in, since logic_ reaches the list box
        // through control_.
        control_.Attach(list_, logic_, metrics_);
        for (const char16_t* text : {u"first", u"second", u"third"}) {
            logic_.AddString(text);
        }
    }
    // Detaches while both windows still exist; parent_ destroys them later with the fixture.
    // GoogleTest also calls this when SetUp fails, and one test detaches by itself, so Detach has
    // to cope with a control that is not attached.
    void TearDown() override { control_.Detach(); }

    // A window procedure has no this pointer, so the fixture comes from the window's user data.
    // Check-change notifications end here; the rest goes to the original static control procedure.
    static LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self =
            reinterpret_cast<CheckListOnTheSystem*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_COMMAND && HIWORD(wParam) == kCheckChangedNotification) {
            // The notification code sits in the high word of wParam and does not tell the line.
            // The line is asked for at once, while the control's last change is still this one.
            self->changes_.push_back(self->control_.LastChangedLine());
            return 0;
        }
        return ::CallWindowProcW(self->previous_, window, message, wParam, lParam);
    }

    // The rectangle is in client coordinates of the list, which is what Click expects. Screen
    // positions need a conversion first.
    RECT LineRect(int line) {
        RECT r{};
        ::SendMessageW(list_, LB_GETITEMRECT, line, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    // SendMessage returns after the list has handled the message, so a test can check the outcome
    // right after a click without running a message loop.
    void Click(int x, int y) {
        ::SendMessageW(list_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        ::SendMessageW(list_, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }

    win32::ScopedWindow parent_;
    WNDPROC previous_ = nullptr;
    // Not a scoped handle: the list is a child window and is destroyed together with parent_.
    HWND list_ = nullptr;
    Win32CheckList control_;
    CCheckListBox logic_{control_};
    // Built from fixed numbers and not from the current screen, so the click positions derived
    // from it do not depend on the machine's display settings.
    CheckListMetrics metrics_ = CheckListMetricsFor(96, 13);
    std::vector<int> changes_;
};

TEST_F(CheckListOnTheSystem, LinesKeepTheirOrderTextAndCheckState) {
    EXPECT_EQ(control_.Count(), 3);
    EXPECT_EQ(control_.LineText(1), u"second");
    // A line number past the end gives an empty text, not an error.
    EXPECT_EQ(control_.LineText(9), u"");
    EXPECT_TRUE(control_.SetCheck(2, BST_CHECKED));
    EXPECT_EQ(control_.GetCheck(2), BST_CHECKED);
    EXPECT_EQ(control_.GetCheck(0), BST_UNCHECKED);
    EXPECT_FALSE(control_.SetCheck(3, BST_CHECKED));
    EXPECT_EQ(control_.GetSelection(), -1);
    EXPECT_EQ(control_.GetCaret(), 0);
}

TEST_F(CheckListOnTheSystem, AClickOnTheBoxTogglesAndSelectsAClickOnTheTextOnlySelects) {
    const RECT second = LineRect(1);
    // Three pixels past the margin is inside the check box, and the vertical middle keeps the
    // click clear of the neighbouring lines.
    Click(second.left + metrics_.margin + 3, (second.top + second.bottom) / 2);
    EXPECT_EQ(control_.GetCheck(1), BST_CHECKED);
    EXPECT_EQ(control_.GetSelection(), 1);
    EXPECT_EQ(changes_, std::vector<int>{1});

    const RECT third = LineRect(2);
    Click(third.left + 60, (third.top + third.bottom) / 2);
    EXPECT_EQ(control_.GetCheck(2), BST_UNCHECKED);
    EXPECT_EQ(control_.GetSelection(), 2);
    EXPECT_EQ(changes_, std::vector<int>{1});
}

TEST_F(CheckListOnTheSystem, SpaceTogglesTheCaretLineWithoutSelectingIt) {
    ::SendMessageW(list_, WM_KEYDOWN, VK_SPACE, 0);
    ::SendMessageW(list_, WM_CHAR, L' ', 0);
    // A real key press sends both a key and a character message. Together they must toggle once: a
    // second toggle would leave the box unchecked and put two entries into changes_.
    EXPECT_EQ(control_.GetCheck(0), BST_CHECKED);
    EXPECT_EQ(control_.GetSelection(), -1);
    EXPECT_EQ(changes_, std::vector<int>{0});
    // Arrows still move through the list (from no selection, where to is the system's choice),
    // and the space bar then toggles the line they moved to.
    ::SendMessageW(list_, WM_KEYDOWN, VK_DOWN, 0);
    ::SendMessageW(list_, WM_KEYDOWN, VK_DOWN, 0);
    const int line = control_.GetSelection();
    ASSERT_GE(line, 1);
    EXPECT_EQ(control_.GetCaret(), line);
    ::SendMessageW(list_, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(control_.GetCheck(line), BST_CHECKED);
    EXPECT_EQ(changes_, (std::vector<int>{0, line}));
    // With this flag the list tells the dialog that it wants characters itself, so that the
    // dialog's keyboard handling does not take the space bar away from it.
    EXPECT_NE(::SendMessageW(list_, WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS, 0);
}

// What a screen reader reads of the lines (AccessibleObjectFromWindow, as across processes), and
// what it hears when one is switched (SetWinEventHook).
TEST_F(CheckListOnTheSystem, ScreenReadersReadEveryLineAsACheckBoxAndHearItSwitch) {
    // Declared first, so COM is initialised before the accessible object is fetched and stays so
    // until that object has been released at the end of the test.
    const win32::ScopedComApartment apartment;
    // The label before the list in the dialog's order names it.
    win32::ScopedWindow label(::CreateWindowExW(0, L"STATIC", L"&Files:", WS_CHILD | WS_VISIBLE, 0,
                                                160, 100, 20, parent_.Get(), nullptr, nullptr,
                                                nullptr));
    ::SetWindowPos(label.Get(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::ShowWindow(parent_.Get(), SW_SHOWNA);
    // Done before the event hook is set. It also adds nothing to changes_: the later expectation
    // of 0, 1, 2 gets its 1 from the click, so a change made by code does not notify the parent.
    logic_.SetOn(1, true);

    probe::ComRef<IAccessible> object;
    ASSERT_TRUE(probe::ClientObject(list_, object));
    // The label was moved to the top of the window order so that it comes before the list. Its
    // ampersand is dropped from the name and turns up as the shortcut Alt+F.
    EXPECT_EQ(probe::Read(object.Get(), CHILDID_SELF),
              (probe::Element{L"Files:", ROLE_SYSTEM_LIST, STATE_SYSTEM_FOCUSABLE}));
    BSTR shortcut = nullptr;
    EXPECT_EQ(object->get_accKeyboardShortcut(probe::Child(CHILDID_SELF), &shortcut), S_OK);
    EXPECT_EQ(std::wstring(shortcut ? shortcut : L""), L"Alt+F");
    ::SysFreeString(shortcut);

    constexpr long kLine = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
    constexpr long kBox = ROLE_SYSTEM_CHECKBUTTON;
    EXPECT_EQ(probe::Children(object.Get()),
              (std::vector<probe::Element>{{L"first", kBox, kLine},
                                           {L"second", kBox, kLine | STATE_SYSTEM_CHECKED},
                                           {L"third", kBox, kLine}}));

    probe::WinEvents events(EVENT_OBJECT_STATECHANGE);
    ASSERT_TRUE(events.Hooked());
    // Space, with the focus in the list: the caret line (the first) is ticked and focused.
    ::SetFocus(list_);
    ::SendMessageW(list_, WM_KEYDOWN, VK_SPACE, 0);
    probe::WinEvents::Pump();
    // The caret line gets the focused state but not the selected one, since the space bar toggles
    // without selecting.
    EXPECT_EQ(probe::Children(object.Get()),
              (std::vector<probe::Element>{
                  {L"first", kBox, kLine | STATE_SYSTEM_CHECKED | STATE_SYSTEM_FOCUSED},
                  {L"second", kBox, kLine | STATE_SYSTEM_CHECKED},
                  {L"third", kBox, kLine}}));
    // A click on the box of the second line clears it and selects it.
    const RECT second = LineRect(1);
    Click(second.left + metrics_.margin + 3, (second.top + second.bottom) / 2);
    probe::WinEvents::Pump();
    // The click moves both focus and selection to the second line and clears its check. The first
    // line keeps its check and loses only the focus.
    EXPECT_EQ(probe::Children(object.Get()),
              (std::vector<probe::Element>{
                  {L"first", kBox, kLine | STATE_SYSTEM_CHECKED},
                  {L"second", kBox, kLine | STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED},
                  {L"third", kBox, kLine}}));
    // A client's default action switches a line as the space bar does, and the dialog hears it.
    EXPECT_EQ(object->accDoDefaultAction(probe::Child(3)), S_OK);
    probe::WinEvents::Pump();
    // Child 3 is now checked but neither focused nor selected: the default action switches a line
    // without moving the user's place in the list.
    EXPECT_EQ(probe::Read(object.Get(), 3).state, kLine | STATE_SYSTEM_CHECKED);
    EXPECT_EQ(changes_, (std::vector<int>{0, 1, 2}));
    // Exactly one event per switch, in the order of the actions. The events carry child numbers 1
    // to 3 where changes_ has the line numbers 0 to 2.
    EXPECT_EQ(events.Of(list_), (std::vector<probe::WinEvents::Event>{
                                    {EVENT_OBJECT_STATECHANGE, list_, OBJID_CLIENT, 1},
                                    {EVENT_OBJECT_STATECHANGE, list_, OBJID_CLIENT, 2},
                                    {EVENT_OBJECT_STATECHANGE, list_, OBJID_CLIENT, 3}}));

    // Focus, selection, place and the line under a point.
    VARIANT focus;
    ASSERT_EQ(object->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.vt, VT_I4);
    // Still child 2, the line that was clicked, although child 3 was switched after it.
    EXPECT_EQ(focus.lVal, 2);
    VARIANT selection;
    ASSERT_EQ(object->get_accSelection(&selection), S_OK);
    EXPECT_EQ(selection.lVal, 2);
    long left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(object->accLocation(&left, &top, &width, &height, probe::Child(3)), S_OK);
    // Accessible locations are screen coordinates, while LineRect gives client ones, so the corner
    // is converted before the comparison. Width and height need no conversion.
    POINT third{LineRect(2).left, LineRect(2).top};
    ::ClientToScreen(list_, &third);
    EXPECT_EQ(left, third.x);
    EXPECT_EQ(top, third.y);
    EXPECT_EQ(height, LineRect(2).bottom - LineRect(2).top);
    EXPECT_EQ(width, LineRect(2).right - LineRect(2).left);
    VARIANT hit;
    // Hit testing takes screen coordinates too; five pixels in from the corner is well inside the
    // line.
    ASSERT_EQ(object->accHitTest(left + 5, top + 5, &hit), S_OK);
    EXPECT_EQ(hit.lVal, 3);
    VARIANT next;
    ASSERT_EQ(object->accNavigate(NAVDIR_NEXT, probe::Child(1), &next), S_OK);
    EXPECT_EQ(next.lVal, 2);
    // Moving on from the last line ends with S_FALSE and does not wrap round to the first.
    EXPECT_EQ(object->accNavigate(NAVDIR_NEXT, probe::Child(3), &next), S_FALSE);

    // Bad requests get errors, not lines.
    BSTR name = nullptr;
    // Valid children are 1 to 3 and 0 for the list itself, so 4 and -1 test both sides of the
    // range.
    EXPECT_EQ(object->get_accName(probe::Child(4), &name), E_INVALIDARG);
    EXPECT_EQ(object->get_accName(probe::Child(-1), &name), E_INVALIDARG);
    VARIANT text;
    ::VariantInit(&text);
    // A child has to be named by a number. A string variant must be refused for its type before
    // its null pointer is used.
    text.vt = VT_BSTR;
    text.bstrVal = nullptr;
    EXPECT_EQ(object->get_accName(text, &name), E_INVALIDARG);
    // After three refused calls the output is still null, so there is no string to free.
    EXPECT_EQ(name, nullptr);

    // The control goes: the object a client still holds answers, with a failure.
    control_.Detach();
    long count = 0;
    // The client's reference keeps the object itself alive after Detach, but it must no longer
    // reach for the list. It reports a failure instead of a count.
    EXPECT_TRUE(FAILED(object->get_accChildCount(&count)));
}
