// The sample target program, built with the target-program kit, receives commands as the agent
// hands them over: a global atom posted with 0x0401 and the sender's window in wParam. It logs
// and shows each command and gives the atom back with 0x0402.
#include <string>

#include <gtest/gtest.h>

#include "fw_identity.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/win32.h"
#include "prg517u_target.h"
#include "support/window_probe.h"

namespace {

using platform::win32::ScopedKernelHandle;
using platform::win32::ScopedWindow;

std::wstring Folder(const std::wstring& path) {
    // Keeps the trailing separator, so a file name can be appended directly: C:\kit\a.exe gives
    // C:\kit\. Without a separator, npos + 1 wraps to 0 and the result is empty.
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring OwnFolder() {
    wchar_t path[MAX_PATH + 1] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return Folder(path);
}

std::string ReadFile(const std::wstring& path) {
    // The sample may hold its log open while the test reads it, so all sharing is allowed. A file
    // that cannot be opened gives an empty text, which lets callers poll before the log exists.
    ScopedKernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    // At the end of a file ReadFile succeeds with zero bytes, so the count must end the loop too.
    while (file && ::ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
        text.append(buffer, read);
    }
    return text;
}

// The sample running with its own class and log; closed at the end.
class SampleTarget {
public:
    SampleTarget(const std::wstring& className, const std::wstring& logPath) {
        // CreateProcessW may write into its command line, so this is a modifiable string. With no
        // application name passed, the quoted first part names the program, and the quotes keep
        // folders with spaces whole.
        std::wstring line = L"\"" + OwnFolder() + L"prg517u_sample.exe\" /class " + className +
                            L" /log \"" + logPath + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &started)) {
            // The process handle is kept for the wait in the destructor; the thread handle is
            // closed at once.
            process_.Reset(started.hProcess);
            ScopedKernelHandle thread(started.hThread);
        }
        // The process starts before its window exists, so the window is looked up by class until
        // it appears. If it never does, window_ stays null, which the tests check before they use
        // it.
        probe::WaitFor([&] {
            window_ = ::FindWindowW(className.c_str(), nullptr);
            return window_ != nullptr;
        });
    }
    ~SampleTarget() {
        if (window_ != nullptr) {
            ::PostMessageW(window_, WM_CLOSE, 0, 0);
        }
        // Waiting for the end matters to what follows: the next test uses the same class name and
        // must not find this window, and TearDown deletes the log. A sample that does not end
        // within 30 seconds is terminated.
        if (process_ && ::WaitForSingleObject(process_.Get(), 30000) != WAIT_OBJECT_0) {
            ::TerminateProcess(process_.Get(), 1);
        }
    }
    SampleTarget(const SampleTarget&) = delete;
    SampleTarget& operator=(const SampleTarget&) = delete;

    HWND Window() const { return window_; }
    bool Started() const { return process_.IsValid(); }

private:
    ScopedKernelHandle process_;
    HWND window_ = nullptr;
};

class TargetKit : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id makes the class name particular to this run, so FindWindowW does not pick
        // up the sample of another one.
        className = L"FwKitTest" + std::to_wstring(::GetCurrentProcessId());
        wchar_t temp[MAX_PATH + 1] = {};
        ::GetTempPathW(MAX_PATH, temp);
        logPath =
            std::wstring(temp) + L"fw_kit_" + std::to_wstring(::GetCurrentProcessId()) + L".log";
        ::DeleteFileW(logPath.c_str());
        // A window of the agent's class, as the kit wants the sender to be.
        WNDCLASSW agentClass{};
        agentClass.lpfnWndProc = ::DefWindowProcW;
        agentClass.hInstance = ::GetModuleHandleW(nullptr);
        agentClass.lpszClassName = PRG517U_AGENT_CLASS;
        // Remembers whether this fixture registered the class, since TearDown may unregister only
        // then.
        registered_ = ::RegisterClassW(&agentClass) != 0;
        agent.Reset(::CreateWindowExW(0, PRG517U_AGENT_CLASS, L"agent stand-in", WS_POPUP, 0, 0, 10,
                                      10, nullptr, nullptr, nullptr, nullptr));
        ASSERT_TRUE(agent);
        other.Reset(::CreateWindowExW(0, L"STATIC", L"another program", WS_POPUP, 0, 0, 10, 10,
                                      nullptr, nullptr, nullptr, nullptr));
        ASSERT_TRUE(other);
    }
    void TearDown() override {
        // The window goes first, because Windows refuses to unregister a class that still has a
        // window.
        agent.Reset();
        if (registered_) {
            ::UnregisterClassW(PRG517U_AGENT_CLASS, ::GetModuleHandleW(nullptr));
        }
        ::DeleteFileW(logPath.c_str());
    }

    // Hands a command to the target as the agent does and waits until the atom comes back.
    void HandOver(HWND target, const std::wstring& command) {
        const ATOM atom = ::GlobalAddAtomW(command.c_str());
        // A failed ASSERT leaves only this function; the calling test goes on with its next line.
        ASSERT_NE(atom, 0);
        ASSERT_TRUE(::PostMessageW(target, PRG517U_MSG_COMMAND,
                                   reinterpret_cast<WPARAM>(agent.Get()), atom));
        MSG ack{};
        ASSERT_TRUE(probe::WaitFor([&] {
            // Takes nothing but the acknowledgement for the agent window, leaving other posted
            // messages in the queue.
            return ::PeekMessageW(&ack, agent.Get(), PRG517U_MSG_ACK, PRG517U_MSG_ACK, PM_REMOVE) !=
                   FALSE;
        }));
        // An atom has 16 bits, so only the low word of lParam is compared.
        EXPECT_EQ(ack.lParam & 0xFFFF, atom);
        EXPECT_EQ(reinterpret_cast<HWND>(ack.wParam), target);
        EXPECT_EQ(::GlobalDeleteAtom(atom), 0) << "the atom is the sender's to delete";
    }

    std::wstring className;
    std::wstring logPath;
    ScopedWindow agent;
    ScopedWindow other;

private:
    bool registered_ = false;
};

TEST_F(TargetKit, TheSampleLogsAndShowsEachCommandAndGivesTheAtomBack) {
    SampleTarget sample(className, logPath);
    ASSERT_TRUE(sample.Started());
    ASSERT_NE(sample.Window(), nullptr);

    HandOver(sample.Window(), L"[open(\"M:\\data.abc\")]");
    // The tab parts two fields, of which the first is empty. The list shows a tab as " | ", hence
    // the two blanks after the colon in the line expected below.
    HandOver(sample.Window(), L"[usbconnect(\"\t\\\\?\\USB#VID_1234&PID_0001#7\")]");
    HandOver(sample.Window(), L"[open(\"M:\\\u00dcbersicht.abc\")]");

    // The log is UTF-8: U+00DC becomes the bytes C3 9C. The literal is split there because the b
    // and e that follow are hex digits and would be read into the escape.
    const std::string expected =
        "[open(\"M:\\data.abc\")]\r\n"
        "[usbconnect(\"\t\\\\?\\USB#VID_1234&PID_0001#7\")]\r\n"
        "[open(\"M:\\\xc3\x9c"
        "bersicht.abc\")]\r\n";
    // HandOver waits for the atom only, so the log is polled rather than expected to be complete
    // at once.
    EXPECT_TRUE(probe::WaitFor([&] { return ReadFile(logPath) == expected; })) << ReadFile(logPath);

    HWND list = ::FindWindowExW(sample.Window(), nullptr, L"LISTBOX", nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(::SendMessageW(list, LB_GETCOUNT, 0, 0), 3);
    // LB_GETTEXT is told no buffer size, so the array must be larger than the longest line shown.
    // As a system message it is carried across the process border by Windows.
    wchar_t line[600] = {};
    ::SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(line));
    EXPECT_STREQ(line, L"open: M:\\data.abc");
    ::SendMessageW(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(line));
    EXPECT_STREQ(line, L"usbconnect:  | \\\\?\\USB#VID_1234&PID_0001#7");
}

TEST_F(TargetKit, ATextThatIsNoCommandIsGivenBackAndShownAsUnknown) {
    SampleTarget sample(className, logPath);
    ASSERT_NE(sample.Window(), nullptr);
    // HandOver also checks here that the atom comes back, though its text is no command.
    HandOver(sample.Window(), L"no command of the agent");
    HWND list = ::FindWindowExW(sample.Window(), nullptr, L"LISTBOX", nullptr);
    ASSERT_TRUE(probe::WaitFor([&] { return ::SendMessageW(list, LB_GETCOUNT, 0, 0) == 1; }));
    wchar_t line[600] = {};
    ::SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(line));
    EXPECT_STREQ(line, L"unknown: no command of the agent");
}

TEST_F(TargetKit, OnlyAStringAtomFromAWindowOfTheAgentsClassIsACommand) {
    // String atoms run from 0xC000 to 0xFFFF; both ends must be accepted.
    EXPECT_TRUE(prg517u_is_agent_command(reinterpret_cast<WPARAM>(agent.Get()), 0xC000));
    EXPECT_TRUE(prg517u_is_agent_command(reinterpret_cast<WPARAM>(agent.Get()), 0xFFFF));
    struct Case {
        const char* what;
        HWND sender;
        LPARAM atom;
    };
    // Each row spoils one side only: the first three pair a good atom with a bad sender, the
    // others a good sender with a bad atom. 0xBFFF lies just below the range, and 0x1C123 would
    // pass as 0xC123 if it were cut to 16 bits.
    const Case refused[] = {
        {"another program's window", other.Get(), 0xC123},
        {"no window", nullptr, 0xC123},
        {"a handle that is no window", reinterpret_cast<HWND>(0x1234), 0xC123},
        {"an integer atom", agent.Get(), 0xBFFF},
        {"no atom", agent.Get(), 0},
        {"more than an atom", agent.Get(), 0x1C123},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(prg517u_is_agent_command(reinterpret_cast<WPARAM>(c.sender), c.atom))
            << c.what;
    }

    // The sample leaves such messages alone: it logs, shows and gives back only the command that
    // follows them.
    SampleTarget sample(className, logPath);
    ASSERT_NE(sample.Window(), nullptr);
    // A genuine string atom with a well-formed command, so the sender's window is all that is
    // wrong with the first message; in the second it is the atom, 5.
    const ATOM foreign = ::GlobalAddAtomW(L"[open(\"M:\\foreign.abc\")]");
    ASSERT_NE(foreign, 0);
    ASSERT_TRUE(::PostMessageW(sample.Window(), PRG517U_MSG_COMMAND,
                               reinterpret_cast<WPARAM>(other.Get()), foreign));
    ASSERT_TRUE(::PostMessageW(sample.Window(), PRG517U_MSG_COMMAND,
                               reinterpret_cast<WPARAM>(agent.Get()), 5));
    // Messages posted by one thread to one window arrive in order, so once this command's atom is
    // back the sample has already taken the two before it. That gives the checks for missing
    // answers their meaning.
    HandOver(sample.Window(), L"[open(\"M:\\data.abc\")]");
    const std::string logged = "[open(\"M:\\data.abc\")]\r\n";
    EXPECT_TRUE(probe::WaitFor([&] { return ReadFile(logPath) == logged; })) << ReadFile(logPath);
    MSG ack{};
    EXPECT_FALSE(::PeekMessageW(&ack, other.Get(), PRG517U_MSG_ACK, PRG517U_MSG_ACK, PM_REMOVE));
    // HandOver has removed the one acknowledgement that was due, so another here would answer the
    // integer atom.
    EXPECT_FALSE(::PeekMessageW(&ack, agent.Get(), PRG517U_MSG_ACK, PRG517U_MSG_ACK, PM_REMOVE));
    EXPECT_EQ(::GlobalDeleteAtom(foreign), 0);
}

}  // namespace

// Vendors take the kit's header alone, so it keeps its own copy of the agent's window class:
// the copy must be the class the agent registers (cmake/identity.txt).
TEST(TargetKitHeader, ItsWindowClassIsTheAgents) {
    // Compares the texts themselves, so changing either definition alone fails here.
    EXPECT_STREQ(PRG517U_AGENT_CLASS, FW_WIDE(FW_WINDOW_CLASS));
}
