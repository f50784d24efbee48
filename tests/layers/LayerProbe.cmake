# One probe of a layer's include scope: compiles a file that includes HEADER with the include
# directories the sources of the layer get (INCLUDES, separated by "|"), and checks that
# the header is reachable (EXPECT=reachable: it compiles) or out of reach
# (EXPECT=unreachable: the compiler stops because it cannot find that very header).
#
#   cmake -DCOMPILER=... -DINCLUDES=... -DHEADER=... -DEXPECT=... -DWORK=... -P LayerProbe.cmake
string(MAKE_C_IDENTIFIER "${HEADER}" name)
set(source ${WORK}/${name}.cpp)
file(WRITE ${source} "#include \"${HEADER}\"\n")
string(REPLACE "|" ";" directories "${INCLUDES}")
set(flags "")
foreach(directory IN LISTS directories)
  if(directory)
    list(APPEND flags "-I${directory}")
  endif()
endforeach()
execute_process(COMMAND ${COMPILER} -std=c++20 -fPIC -fsyntax-only ${flags} ${source}
  RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)

string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" quoted "${HEADER}")
if(EXPECT STREQUAL "reachable")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${HEADER} should be within reach but does not compile:\n${errors}")
  endif()
elseif(EXPECT STREQUAL "unreachable")
  if(result EQUAL 0)
    message(FATAL_ERROR "${HEADER} is within reach of a layer below it")
  endif()
  if(NOT errors MATCHES "${quoted}: No such file or directory")
    message(FATAL_ERROR "${HEADER} failed to compile for another reason than being out of reach:\n${errors}")
  endif()
else()
  message(FATAL_ERROR "EXPECT must be reachable or unreachable, not '${EXPECT}'")
endif()
