# The direction of the includes, checked over the tree at SOURCE_DIR (cmake -DSOURCE_DIR=... -P):
#  - the system's parts include only downwards: control/ -> automaton/ -> display/ -> system/
#    (the settings they share) -> platform/, and none of them includes run/ (a whole run in
#    this process, on top of the system) or tools/; run/ includes nothing of tools/;
#  - the platform layer includes nothing of the system or the tools;
#  - of the platform layer, the system includes only platform/pc/ (the stand-ins for the old PC's
#    services); only the programs' entry points, which pick a device, include more;
#  - platform/pc/ includes nothing else of the platform; platform/kit/ (what the devices share)
#    includes only platform/pc/ and itself; a device (platform/headless, sdl, terminal, web)
#    includes platform/pc/, platform/kit/ and itself, never another device;
#  - only platform/sdl, and its tests in tests/sdl, include SDL.
# A quoted include is taken relative to the including file where such a file exists there, as
# the compiler takes it, and from the top of the tree otherwise.
cmake_minimum_required(VERSION 3.20)
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "include_rules.cmake: SOURCE_DIR=${SOURCE_DIR} is not a folder")
endif()

# Each folder with the folders it must not include from.
set(platform_excludes control automaton display system run tools)
set(system_excludes control automaton display run tools)
set(display_excludes control automaton run tools)
set(automaton_excludes control run tools)
set(control_excludes run tools)
set(run_excludes tools)
set(entry_points control/entry.cpp control/web_entry.cpp)

set(violations)
set(checked 0)
foreach(folder control automaton display system platform run tools fuzz bench tests)
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.h"
       "${SOURCE_DIR}/${folder}/*.cpp")
  list(FILTER files EXCLUDE REGEX "/node_modules/")
  foreach(file ${files})
    math(EXPR checked "${checked} + 1")
    get_filename_component(file_dir "${file}" DIRECTORY)
    file(STRINGS "${SOURCE_DIR}/${file}" include_lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${include_lines})
      if(NOT line MATCHES "#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
        continue()
      endif()
      set(included "${CMAKE_MATCH_2}")
      if(CMAKE_MATCH_1 STREQUAL "\"" AND EXISTS "${SOURCE_DIR}/${file_dir}/${included}")
        get_filename_component(absolute "${SOURCE_DIR}/${file_dir}/${included}" ABSOLUTE)
        file(RELATIVE_PATH included "${SOURCE_DIR}" "${absolute}")
      endif()
      string(REGEX MATCH "^[^/]+" included_folder "${included}")

      set(reason "")
      if(included MATCHES "^SDL[^/]*\\.h$|^SDL2/" AND NOT file MATCHES "^(platform|tests)/sdl/")
        set(reason "only platform/sdl includes SDL")
      elseif(DEFINED ${folder}_excludes AND included_folder IN_LIST ${folder}_excludes)
        set(reason "${folder}/ does not include ${included_folder}/")
      elseif(folder MATCHES "^(control|automaton|display|system)$" AND
             included MATCHES "^platform/" AND NOT included MATCHES "^platform/pc/" AND
             NOT file IN_LIST entry_points)
        set(reason "the system includes only platform/pc/ of the platform")
      elseif(file MATCHES "^platform/pc/" AND included MATCHES "^platform/" AND
             NOT included MATCHES "^platform/pc/")
        set(reason "platform/pc/ includes nothing else of the platform")
      elseif(file MATCHES "^platform/kit/" AND included MATCHES "^platform/" AND
             NOT included MATCHES "^platform/(pc|kit)/")
        set(reason "platform/kit/ includes only platform/pc/ and itself")
      elseif(file MATCHES "^platform/(headless|sdl|terminal|web)/" AND
             included MATCHES "^platform/" AND NOT included MATCHES "^platform/(pc|kit)/")
        string(REGEX MATCH "^platform/[^/]+/" own_device "${file}")
        string(FIND "${included}" "${own_device}" at)
        if(NOT at EQUAL 0)
          set(reason "a device includes platform/pc/, platform/kit/ and itself, not another device")
        endif()
      endif()
      if(reason)
        list(APPEND violations "${file}: includes ${included}: ${reason}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(LENGTH violations count)
  list(JOIN violations "\n" text)
  message(NOTICE "${count} includes go the wrong way:\n${text}") # one line each, unwrapped
  message(FATAL_ERROR "include rules broken")
endif()
message(STATUS "${checked} files: every include goes the right way")
