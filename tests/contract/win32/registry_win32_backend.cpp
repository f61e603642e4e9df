/*
 * Runs the RegistryContract tests against the real Win32 registry adapter, newly made by each
 * factory call.
 */
#include "contract/registry_contract.h"
#include "platform/win32/registry_win32.h"

INSTANTIATE_TEST_SUITE_P(Win32, RegistryContract,
                         ::testing::Values(RegistryBackend{
                             "Win32", [] { return std::make_unique<platform::Win32Registry>(); }}),
                         RegistryBackendName);
