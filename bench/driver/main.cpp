// fw_bench.exe: measures the agent against its floors, side by side in one run, and prints one
// table. "--quick" runs each figure with the smallest sizes and few runs, so that the test run
// keeps this program working; "--only=p1,p2,p3" picks figures.
#include "platform/win32/win32.h"

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "figures.h"
#include "support/neighbour_icon.h"
#include "table.h"

namespace {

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
    std::wstring only = L"p1,p2,p3";
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        if (argument == L"--quick") {
            quick = true;
        } else if (argument.rfind(L"--only=", 0) == 0) {
            only = argument.substr(7);
        } else {
            std::fprintf(stderr, "usage: fw_bench [--quick] [--only=p1,p2,p3]\n");
            return 2;
        }
    }
    const char* wine = WineVersion();
    std::printf("fw_bench: %s run, %s\n", quick ? "quick" : "full",
                wine ? (std::string("Wine ") + wine).c_str() : "Windows");
    std::fflush(stdout);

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
    }
    if (only.find(L"p3") != std::wstring::npos) {
        append(bench::MeasureStart(quick ? 2 : 10));
    }
    bench::PrintTable(figures);
    return 0;
}
