# Warnings for the project's own targets: everything reasonable. `make` and CI treat them as
# errors (UDV_WERROR=ON); a plain CMake build only shows them, so a compiler with warnings of
# its own does not stop someone building the project.
option(UDV_WERROR "Treat warnings in the project's own code as errors" OFF)
function(udv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(UDV_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
