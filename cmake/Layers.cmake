# Include scopes by layer. A library publishes a folder of its own in the build tree that
# holds links to its header folders (or single headers) only, each under its path from the
# source root. So `#include "sdk/commands/CSCSICommander.h"` finds the header exactly when
# the including target links the library that publishes it, and a lower layer that includes
# a higher layer's header does not compile. No library publishes the source root itself.
#
#   udv_publish_headers(<target> <path relative to the source root>...)
function(udv_publish_headers target)
  set(stage ${PROJECT_BINARY_DIR}/include/${target})
  # Made afresh on every configure, so a path a target no longer publishes is gone too.
  file(REMOVE_RECURSE ${stage})
  foreach(path IN LISTS ARGN)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${path})
      message(FATAL_ERROR "udv_publish_headers(${target}): ${path} does not exist")
    endif()
    get_filename_component(parent ${stage}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${stage}/${path} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${stage}>)
  else()
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${stage}>)
  endif()
  set_property(TARGET ${target} PROPERTY UDV_HEADER_STAGE ${stage})
endfunction()
