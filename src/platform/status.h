#pragma once
// Win32 status codes as the ports report them, so that the logic can keep the exact behaviour of
// each system call, failure codes included.
#include <cstdint>

namespace platform {

using Status = std::uint32_t;

inline constexpr Status kSuccess = 0;            // ERROR_SUCCESS
inline constexpr Status kFileNotFound = 2;       // ERROR_FILE_NOT_FOUND
inline constexpr Status kPathNotFound = 3;       // ERROR_PATH_NOT_FOUND
inline constexpr Status kAccessDenied = 5;       // ERROR_ACCESS_DENIED
inline constexpr Status kInvalidHandle = 6;      // ERROR_INVALID_HANDLE
inline constexpr Status kInvalidParameter = 87;  // ERROR_INVALID_PARAMETER
inline constexpr Status kAlreadyExists = 183;    // ERROR_ALREADY_EXISTS
inline constexpr Status kMoreData = 234;         // ERROR_MORE_DATA
inline constexpr Status kNoMoreItems = 259;      // ERROR_NO_MORE_ITEMS
inline constexpr Status kKeyDeleted = 1018;      // ERROR_KEY_DELETED

// Kernel objects and process information.
inline constexpr Status kNotEnoughMemory = 8;       // ERROR_NOT_ENOUGH_MEMORY
inline constexpr Status kInsufficientBuffer = 122;  // ERROR_INSUFFICIENT_BUFFER

}  // namespace platform
