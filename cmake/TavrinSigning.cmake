# Authenticode signatures on the files a user installs: Tavrin.exe,
# TavrinSetupHelper.exe and the setup package, made with osslsigncode when a
# certificate is configured, and left unsigned otherwise.
#
# Each setting is a cache variable; when it is empty, the environment variable
# of the same name is taken when the build is configured:
#
#   TAVRIN_SIGN_CERT           the certificate: a PKCS#12 file (.p12, .pfx)
#                              holding certificate and key, or a PEM file
#                              with the certificate and its chain
#   TAVRIN_SIGN_KEY            the private key (PEM) of a PEM certificate
#   TAVRIN_SIGN_PASSWORD_FILE  a file holding the password of the PKCS#12 file
#                              or the key, when it has one
#   TAVRIN_SIGN_TIMESTAMP_URL  the RFC 3161 time-stamping server; without it
#                              a signature is valid only as long as the
#                              certificate is
#
# Only the names of these files reach the build: the key and its password stay
# in them, outside the repository.

foreach(setting CERT KEY PASSWORD_FILE TIMESTAMP_URL)
  set(TAVRIN_SIGN_${setting} "" CACHE STRING "Authenticode signing: see cmake/TavrinSigning.cmake")
  if(NOT TAVRIN_SIGN_${setting} AND DEFINED ENV{TAVRIN_SIGN_${setting}})
    set(TAVRIN_SIGN_${setting} "$ENV{TAVRIN_SIGN_${setting}}")
  endif()
endforeach()

if(TAVRIN_SIGN_CERT)
  find_program(TAVRIN_OSSLSIGNCODE osslsigncode)
  if(NOT TAVRIN_OSSLSIGNCODE)
    message(FATAL_ERROR "TAVRIN_SIGN_CERT is set, but osslsigncode, which signs, is missing: "
                        "run tools/install-deps")
  endif()
  message(STATUS "Signing Tavrin.exe, TavrinSetupHelper.exe and the package with ${TAVRIN_SIGN_CERT}")
endif()

set(TAVRIN_SIGN_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TavrinSignFile.cmake)

# tavrin_sign_command(VAR FILE): in VAR, the command that signs FILE in place
# (nothing happens when no certificate is configured), for add_custom_command.
function(tavrin_sign_command var file)
  set(${var}
      ${CMAKE_COMMAND} -DFILE=${file} -DCERT=${TAVRIN_SIGN_CERT} -DKEY=${TAVRIN_SIGN_KEY}
      -DPASSWORD_FILE=${TAVRIN_SIGN_PASSWORD_FILE} -DTIMESTAMP_URL=${TAVRIN_SIGN_TIMESTAMP_URL}
      -DOSSLSIGNCODE=${TAVRIN_OSSLSIGNCODE} -P ${TAVRIN_SIGN_SCRIPT}
      PARENT_SCOPE)
endfunction()

# tavrin_sign_target(TARGET): signs the target's file each time it is linked.
function(tavrin_sign_target target)
  tavrin_sign_command(sign $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD COMMAND ${sign} VERBATIM)
endfunction()
