/*
 * Simulates a setup library that is loaded at run time, with its functions looked up by name. The
 * order is OpenLibrary, FindFunction for each function, then the calls; a function not found since
 * the last load answers kProcNotFound. ClassDevs builds a list of interfaces, EnumInterface fills
 * in one entry by position, InterfaceDetail turns that entry into a path, and DestroyList ends the
 * list.
 */
#include "platform/fake/device_setup_fake.h"

#include <algorithm>
#include <cstring>

namespace platform {

bool FakeDeviceSetup::OpenLibrary() {
    if (!libraryPresent) {
        return false;
    }
    // Opens are not counted up: repeated ones load once, and a single CloseLibrary unloads.
    if (!loaded_) {
        loaded_ = true;
        ++libraryLoads;
    }
    return true;
}

bool FakeDeviceSetup::FindFunction(std::string_view name) {
    const bool known = name == kSetupDiGetClassDevs || name == kSetupDiDestroyDeviceInfoList ||
                       name == kSetupDiEnumDeviceInterfaces ||
                       name == kSetupDiGetDeviceInterfaceDetail;
    if (!loaded_ || !known || missingFunctions.count(name) != 0) {
        return false;
    }
    found_.emplace(name);
    return true;
}

void FakeDeviceSetup::CloseLibrary() {
    if (loaded_) {
        loaded_ = false;
        ++libraryFrees;
    }
    // Forgets the lookups, so after a reload each function has to be found again before Callable
    // accepts it.
    found_.clear();
}

bool FakeDeviceSetup::Callable(std::string_view name) const {
    return loaded_ && found_.count(name) != 0;
}

Status FakeDeviceSetup::ClassDevs(const Guid& interfaceClass, std::uint32_t flags,
                                  DevInfoList* list) {
    *list = kNoDevInfoList;
    if (!Callable(kSetupDiGetClassDevs)) {
        return kProcNotFound;
    }
    classDevsFlags.push_back(flags);
    if (classDevsFailure != kSuccess) {
        return classDevsFailure;
    }
    if ((flags & digcf::kDeviceInterface) == 0) {
        return kInvalidParameter;  // only interface lists are simulated
    }
    // The list holds positions in interfaces, fixed at this moment: an interface added later is
    // missing from it.
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < interfaces.size(); ++i) {
        if (interfaces[i].interfaceClass == interfaceClass) {
            members.push_back(i);
        }
    }
    *list = nextList_++;
    lists_[*list] = std::move(members);
    return kSuccess;
}

Status FakeDeviceSetup::DestroyList(DevInfoList list) {
    if (!Callable(kSetupDiDestroyDeviceInfoList)) {
        return kProcNotFound;
    }
    return lists_.erase(list) ? kSuccess : kInvalidHandle;
}

Status FakeDeviceSetup::EnumInterface(DevInfoList list, const Guid& interfaceClass,
                                      std::uint32_t index, DeviceInterfaceData* data) {
    if (!Callable(kSetupDiEnumDeviceInterfaces)) {
        return kProcNotFound;
    }
    auto it = lists_.find(list);
    if (it == lists_.end()) {
        return kInvalidHandle;
    }
    if (data == nullptr || data->size != kDeviceInterfaceDataSize) {
        return kInvalidUserBuffer;
    }
    std::vector<std::size_t> ofClass;
    for (std::size_t member : it->second) {
        if (interfaces[member].interfaceClass == interfaceClass) {
            ofClass.push_back(member);
        }
    }
    if (index >= ofClass.size()) {
        return kNoMoreItems;
    }
    const FakeInterface& found = interfaces[ofClass[index]];
    if (found.enumFailure != kSuccess) {
        return found.enumFailure;
    }
    data->interfaceClass = found.interfaceClass;
    data->flags = 1;  // SPINT_ACTIVE
    // Position plus one links this entry to InterfaceDetail, which refuses 0 as an entry never
    // filled in. With interfaces of classes A, B, A in one list, index 1 of class A would find
    // position 2 and store 3.
    data->reserved = ofClass[index] + 1;
    return kSuccess;
}

Status FakeDeviceSetup::InterfaceDetail(DevInfoList list, const DeviceInterfaceData& data,
                                        std::uint8_t* detail, std::uint32_t detailSize,
                                        std::uint32_t* requiredSize) {
    if (!Callable(kSetupDiGetDeviceInterfaceDetail)) {
        return kProcNotFound;
    }
    auto it = lists_.find(list);
    if (it == lists_.end()) {
        return kInvalidHandle;
    }
    // The entry must belong to this very list; one whose interface the list lacks is refused.
    if (data.size != kDeviceInterfaceDataSize || data.reserved == 0 ||
        std::find(it->second.begin(), it->second.end(), data.reserved - 1) == it->second.end()) {
        return kInvalidParameter;
    }
    const FakeInterface& found = interfaces[data.reserved - 1];
    // The terminating null counts: a path of 10 characters needs 22 bytes after the offset.
    const auto needed = static_cast<std::uint32_t>(kDeviceInterfaceDetailPathOffset +
                                                   (found.path.size() + 1) * sizeof(char16_t));
    // First of two calls: without a buffer, the caller learns the size along with
    // kInsufficientBuffer. The interface's own detailSize, when set, is reported in place of the
    // needed size, while the second call still checks against the real one.
    if (detail == nullptr) {
        if (detailSize != 0) {
            return kInvalidUserBuffer;
        }
        if (requiredSize) {
            *requiredSize = found.detailSize.value_or(needed);
        }
        return kInsufficientBuffer;
    }
    std::uint32_t sizeField = 0;
    if (detailSize < kDeviceInterfaceDetailFixedSize) {
        return kInvalidUserBuffer;
    }
    // The caller has to write the fixed size into the first bytes beforehand, not the size of the
    // whole buffer; memcpy reads it because a byte buffer need not be aligned.
    std::memcpy(&sizeField, detail, sizeof sizeField);
    if (sizeField != kDeviceInterfaceDetailFixedSize) {
        return kInvalidUserBuffer;
    }
    if (found.detailFailure != kSuccess) {
        return found.detailFailure;
    }
    if (detailSize < needed) {
        if (requiredSize) {
            *requiredSize = needed;
        }
        return kInsufficientBuffer;
    }
    std::memcpy(detail + kDeviceInterfaceDetailPathOffset, found.path.data(),
                found.path.size() * sizeof(char16_t));
    std::memset(detail + kDeviceInterfaceDetailPathOffset + found.path.size() * sizeof(char16_t), 0,
                sizeof(char16_t));
    return kSuccess;
}

FakeInterface& FakeDeviceSetup::AddInterface(const Guid& interfaceClass, std::u16string path) {
    FakeInterface added;
    added.interfaceClass = interfaceClass;
    added.path = std::move(path);
    interfaces.push_back(std::move(added));
    return interfaces.back();
}

}  // namespace platform
