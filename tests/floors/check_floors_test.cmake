# The floors check over small trees of rooms, each with the faults it must name, and one
# with none. Run with -DCHECK=<check_floors.cmake> -DWORK=<a folder of the test's own>.
cmake_minimum_required(VERSION 3.25)

# What every tree holds: a file on a few floors, each including one below it.
set(BASE
  "src/platform/platform.h=#pragma once"
  "src/texts/texts.h=#include \"platform/platform.h\""
  "src/texts/texts.cpp=#include \"texts/texts.h\""
  "src/sdl/sdl_platform.cpp=#include \"texts/texts.h\""
  "src/state/game_state.h=#pragma once"
  "src/shell/main.h=#include \"state/game_state.h\""
  "src/shell/main.cpp=#include \"shell/main.h\"")

# One case: its name, the faults the check names (separated by |, none for a clean tree),
# then the files it adds to the base tree (PATH=LINE).
set(cases "")
macro(floors_case name faults)
  list(APPEND cases ${name})
  set(faults_${name} "${faults}")
  set(files_${name} ${ARGN})
endmacro()

floors_case(clean "")
floors_case(room_above
  "src/state/game_state.cpp includes shell/main.h, on a floor above its own (src/shell over src/state)"
  "src/state/game_state.cpp=#include \"shell/main.h\"")
floors_case(above_by_a_relative_path
  "src/state/game_state.cpp includes ../shell/main.h, on a floor above its own (src/shell over src/state)"
  "src/state/game_state.cpp=#include \"../shell/main.h\"")
floors_case(boundary_over_its_platform
  "src/platform/platform.h includes platform/headless.h, on a floor above its own (src/platform over src/platform/platform.h)"
  "src/platform/headless.h=#pragma once"
  "src/platform/platform.h=#include \"platform/headless.h\"")
floors_case(game_under_the_platform
  "src/sdl/sdl_draw.cpp includes state/game_state.h, on a floor above its own (src/state over src/sdl)"
  "src/sdl/sdl_draw.cpp=#include \"state/game_state.h\"")
floors_case(including_each_other
  "shell/command_line and shell/title_menu include each other"
  "src/shell/command_line.h=#pragma once"
  "src/shell/command_line.cpp=#include \"shell/title_menu.h\""
  "src/shell/title_menu.h=#include \"shell/command_line.h\"")
floors_case(room_on_no_floor
  "src/extras is on no floor: add it to FLOORS in tests/floors/check_floors.cmake"
  "src/extras/extra.h=#pragma once")
floors_case(file_in_no_room
  "src/loose.cpp is in no room: put it in a folder on a floor"
  "src/loose.cpp=#include \"state/game_state.h\"")

set(failures "")
file(REMOVE_RECURSE ${WORK})
foreach(name ${cases})
  set(tree ${WORK}/${name})
  foreach(entry ${BASE} ${files_${name}})
    string(FIND "${entry}" "=" at)
    string(SUBSTRING "${entry}" 0 ${at} path)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${entry}" ${at} -1 line)
    file(WRITE ${tree}/${path} "// ${path}\n${line}\n")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -P ${CHECK}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # CMake folds a long message over lines: compare with the spaces made single.
  string(REGEX REPLACE "[ \t\n]+" " " said "${out} ${err}")
  if(faults_${name} STREQUAL "")
    if(NOT status EQUAL 0)
      list(APPEND failures "${name}: a clean tree failed:${said}")
    endif()
    continue()
  endif()
  if(status EQUAL 0)
    list(APPEND failures "${name}: passed, though it holds a fault")
  endif()
  string(REPLACE "|" ";" faults "${faults_${name}}")
  foreach(fault ${faults})
    string(FIND "${said}" "${fault}" found)
    if(found EQUAL -1)
      list(APPEND failures "${name}: does not name '${fault}' in:${said}")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
