// fw_bench.exe: measures the agent against its floors, side by side in one run, and prints one
// table. "--quick" runs each figure with the smallest sizes and few runs, so that the test run
// keeps this program working; "--only=p1,p2,p3,p4" picks figures.
#include "platform/win32/win32.h"

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "figures.h"
#include "support/neighbour_icon.h"
#include "table.h"

namespace {

// Under Wine's desktop, the desktop process ends a moment after the last window of the prefix
// closes and starts again with the next program, which would charge its start (150-250 ms) to
// whichever program is measured next; Windows keeps its shell running. A hidden window of the
// driver's own keeps the desktop up for the whole run.
class DesktopHold {
public:
    DesktopHold()
        : window_(::CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"fw_bench", WS_POPUP, 0, 0, 0, 0,
                                    nullptr, nullptr, nullptr, nullptr)) {}
    ~DesktopHold() {
        if (window_ != nullptr) {
            ::DestroyWindow(window_);
        }
    }
    DesktopHold(const DesktopHold&) = delete;
    DesktopHold& operator=(const DesktopHold&) = delete;

private:
    HWND window_;
};

const char* WineVersion() {
    using Version = const char*(__cdecl*)();
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    auto version = ntdll ? reinterpret_cast<Version>(
                               reinterpret_cast<void*>(::GetProcAddress(ntdll, "wine_get_version")))
                         : nullptr;
    return version ? version() : nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    bool quick = false;
    std::wstring only = L"p1,p2,p3,p4";
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        if (argument == L"--quick") {
            quick = true;
        } else if (argument.rfind(L"--only=", 0) == 0) {
            only = argument.substr(7);
        } else {
            std::fprintf(stderr, "usage: fw_bench [--quick] [--only=p1,p2,p3,p4]\n");
            return 2;
        }
    }
    const char* wine = WineVersion();
    std::printf("fw_bench: %s run, %s\n", quick ? "quick" : "full",
                wine ? (std::string("Wine ") + wine).c_str() : "Windows");
    std::fflush(stdout);

    const DesktopHold desktop;
    probe::NeighbourIcon neighbour;
    std::vector<bench::Figure> figures;
    auto append = [&](std::vector<bench::Figure> more) {
        figures.insert(figures.end(), more.begin(), more.end());
    };
    if (only.find(L"p1") != std::wstring::npos) {
        const std::vector<bench::EventSize> sizes =
            quick ? std::vector<bench::EventSize>{{10, 100}}
                  : std::vector<bench::EventSize>{{10, 100}, {100, 10000}, {1000, 10000}};
        append(bench::MeasureEvent(sizes, quick ? 2 : 7));
    }
    if (only.find(L"p2") != std::wstring::npos) {
        append(quick ? bench::MeasureIdle(1, 2, 2) : bench::MeasureIdle(3, 60, 15));
        // The worker ends a minute after its last work: quick runs only see it alive.
        append(quick ? bench::MeasureRestAfterEvent(1, 1, 1)
                     : bench::MeasureRestAfterEvent(3, 5, 70));
    }
    if (only.find(L"p3") != std::wstring::npos) {
        append(bench::MeasureStart(quick ? 2 : 10));
    }
    if (only.find(L"p4") != std::wstring::npos) {
        append(bench::MeasureSlowestAnswer(quick ? bench::AnswerSizes{1, 2, 10, 100}
                                                 : bench::AnswerSizes{3, 8, 100, 100000}));
    }
    bench::PrintTable(figures);
    return 0;
}
