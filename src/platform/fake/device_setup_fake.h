#pragma once
// An in-memory device-setup library: device interfaces by class, with the system's record size
// checks and status codes, a library that can be missing or lack functions, and failures that
// can be injected per interface.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/device_setup.h"

namespace platform {

struct FakeInterface {
    Guid interfaceClass;
    std::u16string path;
    Status enumFailure = kSuccess;            // EnumInterface fails with this at its index
    std::optional<std::uint32_t> detailSize;  // replaces the detail size the system would ask for
    Status detailFailure = kSuccess;          // fetching the detail fails with this
};

class FakeDeviceSetup final : public IDeviceSetup {
public:
    bool OpenLibrary() override;
    bool FindFunction(std::string_view name) override;
    void CloseLibrary() override;
    Status ClassDevs(const Guid& interfaceClass, std::uint32_t flags, DevInfoList* list) override;
    Status DestroyList(DevInfoList list) override;
    Status EnumInterface(DevInfoList list, const Guid& interfaceClass, std::uint32_t index,
                         DeviceInterfaceData* data) override;
    Status InterfaceDetail(DevInfoList list, const DeviceInterfaceData& data, std::uint8_t* detail,
                           std::uint32_t detailSize, std::uint32_t* requiredSize) override;

    // --- Set-up and inspection ---

    // Adds a present interface; answers it for changes (valid until the next one is added).
    FakeInterface& AddInterface(const Guid& interfaceClass, std::u16string path);

    bool libraryPresent = true;
    std::set<std::string, std::less<>> missingFunctions;  // names the library lacks
    Status classDevsFailure = kSuccess;                   // ClassDevs fails with this
    std::vector<FakeInterface> interfaces;                // present, in list order

    bool IsLibraryLoaded() const { return loaded_; }
    int libraryLoads = 0;
    int libraryFrees = 0;
    std::vector<std::uint32_t> classDevsFlags;  // flags of every ClassDevs call
    std::size_t OpenListCount() const { return lists_.size(); }

private:
    bool Callable(std::string_view name) const;

    bool loaded_ = false;
    std::set<std::string, std::less<>> found_;
    // Each list holds the interfaces present when it was made: their indices in `interfaces`.
    std::map<DevInfoList, std::vector<std::size_t>> lists_;
    DevInfoList nextList_ = 0x200;
};

}  // namespace platform
