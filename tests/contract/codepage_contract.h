#pragma once
// The ANSI code page contract, in Windows-1252: what the agent relies on when its UTF-16 texts
// become 8-bit text (a program's start command line, the hexadecimal conversion) and back.
#include <functional>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include "platform/codepage.h"

struct CodePageBackend {
    const char* name;
    // The code page 1252, whatever the machine's own ANSI code page is.
    std::function<std::unique_ptr<platform::ICodePage>()> make1252;
};

inline void PrintTo(const CodePageBackend& backend, std::ostream* os) {
    *os << backend.name;
}

inline std::string CodePageBackendName(const ::testing::TestParamInfo<CodePageBackend>& info) {
    return info.param.name;
}

class CodePageContract : public ::testing::TestWithParam<CodePageBackend> {
protected:
    void SetUp() override { codePage = GetParam().make1252(); }
    std::unique_ptr<platform::ICodePage> codePage;
};
