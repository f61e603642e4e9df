#include "contract/volumes_contract.h"
#include "platform/fake/volumes_fake.h"

namespace {

// A machine with a system disk, a stick, a card reader without a card, a volume mounted at a
// folder and one without any mount path.
std::unique_ptr<platform::IVolumes> MakeFakeVolumes() {
    auto volumes = std::make_unique<platform::FakeVolumes>();
    using namespace platform::drivetype;
    volumes->SetDrive(u'C', kFixed);
    volumes->SetDrive(u'E', kRemovable);
    volumes->SetDrive(u'F', kRemovable, false);
    volumes->AddVolume({u"C:\\"});
    volumes->AddVolume({u"E:\\", u"C:\\mnt\\stick\\"});
    volumes->AddVolume({u"F:\\"});
    volumes->AddVolume({});
    return volumes;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Fake, VolumesContract,
                         ::testing::Values(VolumesBackend{"Fake", MakeFakeVolumes}),
                         VolumesBackendName);
