/*
 * Runs the ModulesContract tests against the real Win32 adapter, newly made by each factory call.
 */
#include "contract/modules_contract.h"
#include "platform/win32/modules_win32.h"

INSTANTIATE_TEST_SUITE_P(Win32, ModulesContract,
                         ::testing::Values(ModulesBackend{
                             "Win32", [] { return std::make_unique<platform::Win32Modules>(); }}),
                         ModulesBackendName);
