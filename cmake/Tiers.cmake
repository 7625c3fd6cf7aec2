# Which of the library's headers a target may include, and the project's
# warnings, set in one place for every target of the tree:
#
#   PUBLIC    panel/pan.h alone (panel/include): the examples, as any
#             program on the installed library
#   PROGRAM   pan.h and the helpers the toolkit's programs share with the
#             library (panel/shared: text, code page 437, POSIX I/O, the
#             --help/--version answer): vistrel, strafo
#   DESIGNER  the program tier and the designer's narrow header of the
#             library (panel/designer: panel/table.h): tarvex
#   LIBRARY   everything, the private headers of panel/ too: the library
#             itself, its unit tests, benchmarks and fuzz targets
#   NONE      no header of the library: the benchmark's programs that do not
#             use it (the competitor on ncurses' form library, the launcher)
#
# A program's own headers stay reachable the way the sources spell them
# ("viewer/box.h") through a directory holding only a link to the program's
# source directory, so the source root, and panel/internal.h with it, is
# never on a program's include path.
#
#   panel_target(<target> <tier> [SOURCES <dir under the root>])

set(PANEL_PUBLIC_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/../panel/include)
set(PANEL_SHARED_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/../panel/shared)
set(PANEL_DESIGNER_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/../panel/designer)
cmake_path(NORMAL_PATH PANEL_PUBLIC_INCLUDE)
cmake_path(NORMAL_PATH PANEL_SHARED_INCLUDE)
cmake_path(NORMAL_PATH PANEL_DESIGNER_INCLUDE)

function(panel_target target tier)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "SOURCES" "")
  if(tier STREQUAL "NONE")
    set(dirs "")
  elseif(tier STREQUAL "PUBLIC")
    set(dirs ${PANEL_PUBLIC_INCLUDE})
  elseif(tier STREQUAL "PROGRAM")
    set(dirs ${PANEL_PUBLIC_INCLUDE} ${PANEL_SHARED_INCLUDE})
  elseif(tier STREQUAL "DESIGNER")
    set(dirs ${PANEL_PUBLIC_INCLUDE} ${PANEL_SHARED_INCLUDE} ${PANEL_DESIGNER_INCLUDE})
  elseif(tier STREQUAL "LIBRARY")
    set(dirs ${PROJECT_SOURCE_DIR} ${PANEL_PUBLIC_INCLUDE} ${PANEL_SHARED_INCLUDE}
        ${PANEL_DESIGNER_INCLUDE})
  else()
    message(FATAL_ERROR "panel_target(${target}): no tier ${tier}")
  endif()
  if(arg_SOURCES)
    if(tier STREQUAL "LIBRARY")
      message(FATAL_ERROR "panel_target(${target}): the library tier has the whole source root")
    endif()
    set(link_dir ${PROJECT_BINARY_DIR}/program_include/${arg_SOURCES})
    file(MAKE_DIRECTORY ${link_dir})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${arg_SOURCES} ${link_dir}/${arg_SOURCES} SYMBOLIC)
    list(APPEND dirs ${link_dir})
  endif()
  if(dirs)
    target_include_directories(${target} PRIVATE ${dirs})
  endif()
  target_compile_options(${target} PRIVATE ${PANEL_WARNINGS})
endfunction()
