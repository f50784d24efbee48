# Warnings for the project's own targets: everything reasonable, and no warning tolerated in our code.
option(UDV_WERROR "Treat warnings in the project's own code as errors" ON)
function(udv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(UDV_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
