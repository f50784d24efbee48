# Every include names its header by its path from the source root, or by its bare name
# beside the including file: none climbs out with "../" or starts at "/", which would reach
# around the include scopes of the layers. Lists the includes that do and fails.
#
#   cmake -DROOT=<folder> -DFOLDERS=<a|b|...> [-DSKIP=<regex>] -P IncludeScan.cmake
string(REPLACE "|" ";" folders "${FOLDERS}")
set(offenders "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.c ${ROOT}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    if(SKIP AND file MATCHES "${SKIP}")
      continue()
    endif()
    file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*\\.\\./|/)")
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      string(APPEND offenders "  ${file}: ${line}\n")
    endforeach()
  endforeach()
endforeach()
if(offenders)
  message(FATAL_ERROR "Includes that reach around the include scopes:\n${offenders}")
endif()
