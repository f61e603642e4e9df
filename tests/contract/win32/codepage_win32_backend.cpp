/*
 * Runs the CodePageContract tests against the real Win32 adapter, which the factory builds for
 * code page 1252.
 */
#include "contract/codepage_contract.h"
#include "platform/win32/codepage_win32.h"

INSTANTIATE_TEST_SUITE_P(Win32, CodePageContract,
                         ::testing::Values(CodePageBackend{
                             "Win32",
                             [] { return std::make_unique<platform::Win32AnsiCodePage>(1252); }}),
                         CodePageBackendName);
