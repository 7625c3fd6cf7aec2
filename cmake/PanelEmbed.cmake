# panel_embed(<target> <file.pan> ...): runs strafo on each panel file at
# build time and lets <target> include the result as "NAME.h", which defines
# `char *NAME` (const in C++) holding the panel. The source tree is never written.
# Works in this tree and, installed beside the package configuration, in any
# project that finds panelkit: either way strafo is the target panelkit::strafo.

function(panel_embed target)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "panel_embed: ${target} is not a target")
  endif()
  if(NOT ARGN)
    message(FATAL_ERROR "panel_embed(${target}): no panel file given")
  endif()
  if(NOT TARGET panelkit::strafo)
    message(FATAL_ERROR "panel_embed(${target}): strafo is not known; find_package(panelkit) first")
  endif()
  # One directory per target, so two targets may embed the same panel.
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}.panels")
  file(MAKE_DIRECTORY "${dir}")
  foreach(pan IN LISTS ARGN)
    get_filename_component(source "${pan}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(name "${pan}" NAME_WLE)
    get_filename_component(ext "${pan}" LAST_EXT)
    if(NOT ext STREQUAL ".pan")
      message(FATAL_ERROR "panel_embed(${target}): ${pan} is not a .pan file")
    endif()
    # strafo writes its argument as the variable name; only an identifier
    # gives a header that declares just that string.
    if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
      message(FATAL_ERROR "panel_embed(${target}): ${name} is not a C identifier")
    endif()
    string(LENGTH "${name}" length)
    if(length GREATER 60)
      message(FATAL_ERROR "panel_embed(${target}): ${name} is longer than 60 characters")
    endif()
    # strafo reads NAME.pan from its working directory, so the panel is
    # copied next to the header it gives.
    add_custom_command(
      OUTPUT "${dir}/${name}.h"
      COMMAND ${CMAKE_COMMAND} -E copy "${source}" "${dir}/${name}.pan"
      COMMAND panelkit::strafo ${name}
      WORKING_DIRECTORY "${dir}"
      DEPENDS "${source}" panelkit::strafo
      COMMENT "Embedding panel ${name}.pan"
      VERBATIM)
    target_sources(${target} PRIVATE "${dir}/${name}.h")
  endforeach()
  target_include_directories(${target} PRIVATE "${dir}")
endfunction()
