# cmake -DFILE=... -DCERT=... [-DKEY=...] [-DPASSWORD_FILE=...]
#       [-DTIMESTAMP_URL=...] -DOSSLSIGNCODE=... -P TavrinSignFile.cmake
#
# Signs FILE (a program or a Windows Installer package) in place with an
# Authenticode SHA-256 signature; does nothing without CERT. A configured
# signature that cannot be made fails the build rather than ship the file
# unsigned.

if(NOT CERT)
  return()
endif()

set(credentials)
if(CERT MATCHES "\\.(p12|pfx)$")
  list(APPEND credentials -pkcs12 ${CERT})
else()
  if(NOT KEY)
    message(FATAL_ERROR "the PEM certificate ${CERT} needs its key: set TAVRIN_SIGN_KEY")
  endif()
  list(APPEND credentials -certs ${CERT} -key ${KEY})
endif()
if(PASSWORD_FILE)
  # Read by osslsigncode from the file: a password on the command line would
  # show in the process list.
  list(APPEND credentials -readpass ${PASSWORD_FILE})
endif()
if(TIMESTAMP_URL)
  list(APPEND credentials -ts ${TIMESTAMP_URL})
endif()

set(signed ${FILE}.signed)
file(REMOVE ${signed})
execute_process(
  COMMAND ${OSSLSIGNCODE} sign ${credentials} -h sha256 -n "Tavrin Panel" -in ${FILE} -out ${signed}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  file(REMOVE ${signed})
  message(FATAL_ERROR "osslsigncode could not sign ${FILE}:\n${output}")
endif()
file(RENAME ${signed} ${FILE})
