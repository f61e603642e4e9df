# Authenticode signing of every file that ships: the agent, the check tool, the language modules,
# the installers' helper DLL, the setup program and its uninstaller, the package. Configured by
# paths only, from the environment at the first configuration or with -D:
#   FW_SIGN_PKCS12          the certificate and its private key (PKCS#12)
#   FW_SIGN_PASSWORD_FILE   a file holding its password (else FW_SIGN_PASSWORD in the environment
#                           of the build)
#   FW_SIGN_TIMESTAMP_URL   an RFC 3161 time-stamp server, when one is to be asked
# Neither the certificate nor its password may lie in the source tree: they are never committed.
# Without FW_SIGN_PKCS12 the build is unsigned and says so for every file.
set(FW_SIGN_PKCS12 "$ENV{FW_SIGN_PKCS12}" CACHE FILEPATH "PKCS#12 file of the code-signing certificate")
set(FW_SIGN_PASSWORD_FILE "$ENV{FW_SIGN_PASSWORD_FILE}"
    CACHE FILEPATH "File holding the PKCS#12 password (else FW_SIGN_PASSWORD in the environment)")
set(FW_SIGN_TIMESTAMP_URL "$ENV{FW_SIGN_TIMESTAMP_URL}" CACHE STRING "RFC 3161 time-stamp server")

foreach(_secret FW_SIGN_PKCS12 FW_SIGN_PASSWORD_FILE)
    if(${_secret})
        get_filename_component(_path "${${_secret}}" ABSOLUTE)
        file(RELATIVE_PATH _in_source ${CMAKE_SOURCE_DIR} ${_path})
        file(RELATIVE_PATH _in_build ${CMAKE_BINARY_DIR} ${_path})
        if(NOT _in_source MATCHES "^\\.\\./" AND _in_build MATCHES "^\\.\\./")
            message(FATAL_ERROR "${_secret} lies in the source tree: keep it outside, never commit it")
        endif()
    endif()
endforeach()
if(FW_WINDOWS)
    if(FW_SIGN_PKCS12)
        set(_timestamp "no time-stamp server")
        if(FW_SIGN_TIMESTAMP_URL)
            set(_timestamp "time-stamped by ${FW_SIGN_TIMESTAMP_URL}")
        endif()
        message(STATUS "Signing with ${FW_SIGN_PKCS12} (SHA-256, ${_timestamp})")
    else()
        message(STATUS "No code-signing certificate (FW_SIGN_PKCS12): the build is unsigned")
    endif()
endif()

# The wrapper with this folder's settings. It changes only when they do, and every signed file
# depends on it, so that a changed setting signs everything again.
set(FW_SIGN_WRAPPER ${CMAKE_BINARY_DIR}/signing/sign-file.sh)
file(CONFIGURE OUTPUT ${FW_SIGN_WRAPPER} CONTENT [[#!/usr/bin/env bash
# Written by CMake (cmake/signing.cmake): the signing settings of this build folder.
exec bash "@CMAKE_SOURCE_DIR@/cmake/sign.sh" "--pkcs12=@FW_SIGN_PKCS12@" \
    "--password-file=@FW_SIGN_PASSWORD_FILE@" "--timestamp=@FW_SIGN_TIMESTAMP_URL@" \
    "--name=@FW_ID_PRODUCT_NAME@" "$@"
]] @ONLY)

# fw_sign(TARGET): signs the target's file after it is built (and after any other step that
# changes it, such as the stripping of fw_ship_without_debug_info, which is added earlier).
function(fw_sign target)
    if(NOT FW_WINDOWS)
        return()
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
                       COMMAND bash ${FW_SIGN_WRAPPER} $<TARGET_FILE:${target}> VERBATIM)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${FW_SIGN_WRAPPER})
endfunction()
