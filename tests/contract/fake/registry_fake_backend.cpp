/*
 * Registers the registry contract to run against FakeRegistry, with a factory that builds a new
 * one per call.
 */
#include "contract/registry_contract.h"
#include "platform/fake/registry_fake.h"

INSTANTIATE_TEST_SUITE_P(Fake, RegistryContract,
                         ::testing::Values(RegistryBackend{
                             "Fake", [] { return std::make_unique<platform::FakeRegistry>(); }}),
                         RegistryBackendName);
