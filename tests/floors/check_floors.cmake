# The rooms of the code are floors: a file may include its own room and the rooms below it,
# never a room above it; every folder under src/ is on a floor; and no two files include
# each other (a header and its source count as one file). Run with -DROOT=<the project>.
#
#   cmake -DROOT=$PWD -P tests/floors/check_floors.cmake
#
# The floors, from the ground up. A floor is a room (a folder of the project) or a single
# file that stands lower than the rest of its room. A file names another by its path under
# src/ (for a room outside src/, under the project), as the build's include folders have it.
# A new room is one line here, in its place.
cmake_minimum_required(VERSION 3.25)

set(FLOORS
  # The platform boundary: the operations the game calls and every platform implements.
  src/platform/platform.h
  # The services the platforms draw and keep with: the records' files, the texts in the
  # chosen language.
  src/files
  src/texts
  # The platforms: the headless one (whose recorded draws the SDL pictures are taken from),
  # then SDL's.
  src/platform
  src/sdl
  # The game, from its ground floor (the state) to its top (the shell: the main loop, the
  # command line, the window's game).
  src/state
  src/world
  src/screens
  src/play
  src/session
  src/records
  src/goals
  src/shell
  # The programs on top of the game: the board proves, ranks and serves runs.
  board)

if(NOT IS_DIRECTORY "${ROOT}/src")
  message(FATAL_ERROR "no src/ under '${ROOT}' (run with -DROOT=<the project>)")
endif()
set(faults "")
file(REAL_PATH ${ROOT} root)

# floor_of(PATH OUT): the floor of a file given by its path under the project, -1 off every floor.
function(floor_of path out)
  list(FIND FLOORS "${path}" floor)
  if(floor EQUAL -1)
    string(REGEX MATCH "^src/[^/]+|^[^/]+" room "${path}")
    list(FIND FLOORS "${room}" floor)
  endif()
  set(${out} ${floor} PARENT_SCOPE)
endfunction()

# A file's name without src/ and its extension: a header and its source are one file.
function(unit_of path out)
  string(REGEX REPLACE "^src/" "" unit "${path}")
  string(REGEX REPLACE "\\.(h|cpp)$" "" unit "${unit}")
  set(${out} "${unit}" PARENT_SCOPE)
endfunction()

# Every folder under src/ is a room on a floor.
file(GLOB entries RELATIVE ${ROOT} ${ROOT}/src/*)
foreach(entry ${entries})
  if(NOT IS_DIRECTORY ${ROOT}/${entry})
    list(APPEND faults "${entry} is in no room: put it in a folder on a floor")
  elseif(NOT entry IN_LIST FLOORS)
    list(APPEND faults "${entry} is on no floor: add it to FLOORS in tests/floors/check_floors.cmake")
  endif()
endforeach()

set(files "")
foreach(floor ${FLOORS})
  if(IS_DIRECTORY ${ROOT}/${floor})
    file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${floor}/*.h ${ROOT}/${floor}/*.cpp)
    list(APPEND files ${found})
  endif()
endforeach()
list(REMOVE_DUPLICATES files)
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "no sources in the rooms under '${ROOT}'")
endif()

set(units "")
foreach(file ${files})
  floor_of(${file} floor)
  unit_of(${file} unit)
  string(MAKE_C_IDENTIFIER "${unit}" key)
  list(APPEND units ${unit})
  get_filename_component(dir ${file} DIRECTORY)
  file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
    # Beside the file, then under src/, then under the project; else not the game's.
    set(included "")
    foreach(base ${dir} src .)
      if(EXISTS ${ROOT}/${base}/${name} AND NOT IS_DIRECTORY ${ROOT}/${base}/${name})
        file(REAL_PATH ${ROOT}/${base}/${name} resolved)
        file(RELATIVE_PATH included ${root} ${resolved})
        break()
      endif()
    endforeach()
    if(included STREQUAL "")
      continue()
    endif()
    floor_of(${included} other_floor)
    if(other_floor GREATER floor)
      list(GET FLOORS ${floor} own)
      list(GET FLOORS ${other_floor} other)
      list(APPEND faults "${file} includes ${name}, on a floor above its own (${other} over ${own})")
    endif()
    unit_of(${included} other_unit)
    if(NOT other_unit STREQUAL unit)
      list(APPEND includes_${key} ${other_unit})
    endif()
  endforeach()
endforeach()

# No two files include each other.
list(REMOVE_DUPLICATES units)
set(pairs "")
foreach(unit ${units})
  string(MAKE_C_IDENTIFIER "${unit}" key)
  foreach(other ${includes_${key}})
    string(MAKE_C_IDENTIFIER "${other}" other_key)
    if(unit STRLESS other AND unit IN_LIST includes_${other_key})
      list(APPEND pairs "${unit} ${other}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES pairs)
foreach(pair ${pairs})
  string(REPLACE " " " and " text "${pair}")
  list(APPEND faults "${text} include each other")
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "${text}")
endif()
list(LENGTH FLOORS floors)
message(STATUS "floors: ${count} files on ${floors} floors, none including a floor above its own")
