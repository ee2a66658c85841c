# The rooms of src/ are floors: each may include its own room, the rooms below it and the
# platform boundary, never a room above it. Run with -DSRC=<src folder>.
#
#   cmake -DSRC=$PWD/src -P tests/floors/check_floors.cmake
set(FLOORS state world screens play session records goals shell)

file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
set(faults "")
foreach(file ${files})
  string(REGEX MATCH "^[^/]+" room ${file})
  list(FIND FLOORS ${room} floor)
  if(floor EQUAL -1)
    continue()  # the platform, and anything beside the floors
  endif()
  file(STRINGS ${SRC}/${file} includes REGEX "^#include \"[^/\"]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"([^/\"]+)/.*" "\\1" other "${line}")
    list(FIND FLOORS ${other} other_floor)
    if(other_floor GREATER floor)
      list(APPEND faults "${file} includes ${other}/, a room above its own (${room})")
    endif()
  endforeach()
endforeach()
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "no sources under '${SRC}'")
endif()
if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "${text}")
endif()
