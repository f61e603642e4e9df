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
inline constexpr Status kWaitTimeout = 258;      // WAIT_TIMEOUT
inline constexpr Status kNoMoreItems = 259;      // ERROR_NO_MORE_ITEMS
inline constexpr Status kKeyDeleted = 1018;      // ERROR_KEY_DELETED

// Kernel objects, process information, volumes, drives, device setup and device I/O.
inline constexpr Status kInvalidFunction = 1;       // ERROR_INVALID_FUNCTION
inline constexpr Status kNotEnoughMemory = 8;       // ERROR_NOT_ENOUGH_MEMORY
inline constexpr Status kNoMoreFiles = 18;          // ERROR_NO_MORE_FILES
inline constexpr Status kNotReady = 21;             // ERROR_NOT_READY
inline constexpr Status kGenFailure = 31;           // ERROR_GEN_FAILURE
inline constexpr Status kInsufficientBuffer = 122;  // ERROR_INSUFFICIENT_BUFFER
inline constexpr Status kProcNotFound = 127;        // ERROR_PROC_NOT_FOUND
inline constexpr Status kFilenameExcedRange = 206;  // ERROR_FILENAME_EXCED_RANGE
inline constexpr Status kOperationAborted = 995;    // ERROR_OPERATION_ABORTED
inline constexpr Status kIoPending = 997;           // ERROR_IO_PENDING
inline constexpr Status kNotFound = 1168;           // ERROR_NOT_FOUND
inline constexpr Status kTimeout = 1460;            // ERROR_TIMEOUT
inline constexpr Status kInvalidUserBuffer = 1784;  // ERROR_INVALID_USER_BUFFER

}  // namespace platform
