# Replays one route (ROUTE, a routes/goal-NN.txt) with the replay tool (REPLAY) and checks
# that the last pass is on the result screen of goal NN with the header's total score.
get_filename_component(name ${ROUTE} NAME_WE)
if(NOT name MATCHES "^goal-([0-9][0-9])$")
  message(FATAL_ERROR "${ROUTE}: a route file is named goal-NN.txt")
endif()
math(EXPR goal "${CMAKE_MATCH_1}")  # drops the leading zero

file(STRINGS ${ROUTE} score_lines REGEX "^# Total score: -?[0-9]+$")
list(LENGTH score_lines count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${ROUTE}: the header needs exactly one line '# Total score: N'")
endif()
string(REGEX REPLACE "^# Total score: " "" expected_score "${score_lines}")

execute_process(COMMAND ${REPLAY} --quiet ${ROUTE}
  OUTPUT_VARIABLE trace ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${ROUTE}: the replay tool failed (${status}): ${errors}")
endif()
string(STRIP "${trace}" trace)

string(JSON scene GET "${trace}" scene)
string(JSON goal_id GET "${trace}" goal_id)
string(JSON total_score GET "${trace}" total_score)
string(JSON pass GET "${trace}" pass)
string(JSON room GET "${trace}" room)
if(NOT scene EQUAL 5 OR NOT goal_id EQUAL goal OR NOT total_score EQUAL expected_score)
  message(FATAL_ERROR "${ROUTE}: ends at pass ${pass} in scene ${scene}, room ${room}, "
                      "goal_id ${goal_id}, total score ${total_score}; "
                      "expected the result screen of goal ${goal} with ${expected_score}")
endif()
message(STATUS "${name}: goal ${goal_id}, total score ${total_score}, ${pass} passes")
