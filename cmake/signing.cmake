# Authenticode signing of every file that ships: the agent, the check tool, the language modules,
# the installers' helper DLL, the setup program and its uninstaller, the package. Configured by
# paths only, from the environment at the first configuration or with -D:
#   FW_SIGN_PKCS12          the certificate and its private key (PKCS#12)
#   FW_SIGN_PASSWORD_FILE   a file holding its password (else FW_SIGN_PASSWORD in the environment
#                           of the configuration, which is kept in a file of the build folder that
#                           only its owner may read: the build and its children never need it)
#   FW_SIGN_TIMESTAMP_URL   an RFC 3161 time-stamp server, when one is to be asked
#   FW_REQUIRE_SIGNING      ON for a release: without a certificate and its password the
#                           configuration fails, and so does any file's signing step
# Neither the certificate nor its password may lie in the source tree: they are never committed.
# Without FW_SIGN_PKCS12 (and FW_REQUIRE_SIGNING off) the build is unsigned and says so for every
# file.
set(FW_SIGN_PKCS12 "$ENV{FW_SIGN_PKCS12}" CACHE FILEPATH "PKCS#12 file of the code-signing certificate")
set(FW_SIGN_PASSWORD_FILE "$ENV{FW_SIGN_PASSWORD_FILE}"
    CACHE FILEPATH "File holding the PKCS#12 password (else FW_SIGN_PASSWORD in the environment)")
set(FW_SIGN_TIMESTAMP_URL "$ENV{FW_SIGN_TIMESTAMP_URL}" CACHE STRING "RFC 3161 time-stamp server")
if(DEFINED ENV{FW_REQUIRE_SIGNING})
    set(_require_default "$ENV{FW_REQUIRE_SIGNING}")
else()
    set(_require_default OFF)
endif()
set(FW_REQUIRE_SIGNING ${_require_default} CACHE BOOL "Fail a build that would ship unsigned files")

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
# The password's file for the signing step. A password from the environment goes into a file of
# the build folder, readable by its owner alone, so that the environment of the build (compilers,
# tests) need not hold it; a later configuration without it keeps that file.
set(_sign_password_file "${FW_SIGN_PASSWORD_FILE}")
set(_kept_password ${CMAKE_BINARY_DIR}/signing/password)
if(FW_SIGN_PKCS12 AND NOT _sign_password_file)
    if(DEFINED ENV{FW_SIGN_PASSWORD})
        file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/signing)
        file(TOUCH ${_kept_password})
        file(CHMOD ${_kept_password} FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
        file(WRITE ${_kept_password} "$ENV{FW_SIGN_PASSWORD}")
        message(STATUS "The signing password from FW_SIGN_PASSWORD is kept for the build in "
                       "${_kept_password}; it need not be in the environment of the build")
    endif()
    if(EXISTS ${_kept_password})
        set(_sign_password_file ${_kept_password})
    endif()
endif()

if(FW_WINDOWS AND FW_REQUIRE_SIGNING)
    if(NOT FW_SIGN_PKCS12)
        message(FATAL_ERROR "FW_REQUIRE_SIGNING is on, but no code-signing certificate is "
                            "configured (FW_SIGN_PKCS12): this build would ship unsigned files")
    endif()
    if(NOT EXISTS "${FW_SIGN_PKCS12}")
        message(FATAL_ERROR "FW_REQUIRE_SIGNING is on, but there is no file ${FW_SIGN_PKCS12}")
    endif()
    if(NOT _sign_password_file)
        message(FATAL_ERROR "FW_REQUIRE_SIGNING is on, but the certificate has no password: set "
                            "FW_SIGN_PASSWORD_FILE (or FW_SIGN_PASSWORD when configuring)")
    endif()
endif()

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
if(FW_REQUIRE_SIGNING)
    set(_sign_require 1)
else()
    set(_sign_require 0)
endif()
file(CONFIGURE OUTPUT ${FW_SIGN_WRAPPER} CONTENT [[#!/usr/bin/env bash
# Written by CMake (cmake/signing.cmake): the signing settings of this build folder.
exec bash "@CMAKE_SOURCE_DIR@/cmake/sign.sh" "--pkcs12=@FW_SIGN_PKCS12@" \
    "--password-file=@_sign_password_file@" "--timestamp=@FW_SIGN_TIMESTAMP_URL@" \
    "--name=@FW_ID_PRODUCT_NAME@" "--require=@_sign_require@" "$@"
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
