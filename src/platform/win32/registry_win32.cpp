/*
 * Passes registry calls to the system, turning port handles into HKEYs on the way in and back on
 * the way out, and returns the system's error code unchanged as the status. OpenKey and CreateKey
 * give the key that the value and enumeration calls work on, and CloseKey ends its use. No state
 * is kept between calls.
 */
#include "platform/win32/registry_win32.h"

#include "platform/win32/win32.h"

namespace platform {
namespace {

using win32::WString;

// The two root constants are the port's own values and need translating; any other handle is an
// HKEY that was cast by FromHkey and is cast back.
HKEY ToHkey(RegHandle key) {
    switch (key) {
        case kCurrentUser:
            return HKEY_CURRENT_USER;
        case kLocalMachine:
            return HKEY_LOCAL_MACHINE;
        default:
            return reinterpret_cast<HKEY>(key);
    }
}

RegHandle FromHkey(HKEY key) {
    return reinterpret_cast<RegHandle>(key);
}

}  // namespace

Status Win32Registry::OpenKey(RegHandle parent, std::u16string_view subKey, std::uint32_t access,
                              RegHandle* result) {
    HKEY key = nullptr;
    LSTATUS status = ::RegOpenKeyExW(ToHkey(parent), WString(subKey).c_str(), 0, access, &key);
    *result = status == ERROR_SUCCESS ? FromHkey(key) : kNoKey;
    return static_cast<Status>(status);
}

// An existing key is opened rather than replaced, and the caller is not told which happened
// because the disposition is dropped.
Status Win32Registry::CreateKey(RegHandle parent, std::u16string_view subKey, std::uint32_t access,
                                RegHandle* result) {
    HKEY key = nullptr;
    LSTATUS status = ::RegCreateKeyExW(ToHkey(parent), WString(subKey).c_str(), 0, nullptr,
                                       REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr);
    *result = status == ERROR_SUCCESS ? FromHkey(key) : kNoKey;
    return static_cast<Status>(status);
}

Status Win32Registry::CloseKey(RegHandle key) {
    // The predefined roots were not opened by the caller, so closing one is a successful no-op.
    if (key == kCurrentUser || key == kLocalMachine) {
        return kSuccess;
    }
    return static_cast<Status>(::RegCloseKey(ToHkey(key)));
}

// Sizes are in bytes. A 10-byte value read into a 4-byte buffer gives ERROR_MORE_DATA with *size =
// 10 and the type set, so the caller can retry; null data with a size asks for the size alone.
// Stored text may lack a terminator, and none is added here.
Status Win32Registry::QueryValue(RegHandle key, std::u16string_view name, std::uint32_t* type,
                                 std::uint8_t* data, std::uint32_t* size) {
    DWORD valueType = 0;
    DWORD byteCount = size ? *size : 0;
    LSTATUS status = ::RegQueryValueExW(ToHkey(key), WString(name).c_str(), nullptr, &valueType,
                                        data, size ? &byteCount : nullptr);
    if (type && (status == ERROR_SUCCESS || status == ERROR_MORE_DATA)) {
        *type = valueType;
    }
    if (size) {
        *size = byteCount;
    }
    return static_cast<Status>(status);
}

// For text types the size must count the terminating null as well, in bytes.
Status Win32Registry::SetValue(RegHandle key, std::u16string_view name, std::uint32_t type,
                               const std::uint8_t* data, std::uint32_t size) {
    return static_cast<Status>(
        ::RegSetValueExW(ToHkey(key), WString(name).c_str(), 0, type, data, size));
}

Status Win32Registry::DeleteValue(RegHandle key, std::u16string_view name) {
    return static_cast<Status>(::RegDeleteValueW(ToHkey(key), WString(name).c_str()));
}

// RegDeleteKeyW refuses a key that still has subkeys, so a tree has to be deleted from the bottom
// up.
Status Win32Registry::DeleteKey(RegHandle parent, std::u16string_view subKey) {
    return static_cast<Status>(::RegDeleteKeyW(ToHkey(parent), WString(subKey).c_str()));
}

// On input *nameChars is the capacity including the terminator, on success the length without it:
// "Run" needs 4 and gives back 3. On failure it stays as it was.
Status Win32Registry::EnumKey(RegHandle key, std::uint32_t index, char16_t* name,
                              std::uint32_t* nameChars) {
    DWORD length = *nameChars;
    LSTATUS status = ::RegEnumKeyExW(ToHkey(key), index, reinterpret_cast<wchar_t*>(name), &length,
                                     nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_SUCCESS) {
        *nameChars = length;
    }
    return static_cast<Status>(status);
}

}  // namespace platform
