# The bridge agent against the stand-in backend: node --test files in tests/e2e/bridge/.
# The device services (identity, local endpoint, policy, spare shells) keep theirs in device/.
file(GLOB BRIDGE_E2E_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bridge/*.test.js
     ${CMAKE_CURRENT_SOURCE_DIR}/device/*.test.js)
foreach(test_file ${BRIDGE_E2E_TESTS})
    get_filename_component(test_name ${test_file} NAME_WE)
    add_test(NAME bridge_e2e.${test_name} COMMAND node --test ${test_file})
    set_tests_properties(bridge_e2e.${test_name} PROPERTIES LABELS e2e TIMEOUT 480
                         ENVIRONMENT "QUELLMOTH_EXE=$<TARGET_FILE:quellmoth>")
endforeach()

# A process that stays in its exec, for the test that the agent's loop never waits on one.
add_executable(exec_stall ${CMAKE_CURRENT_SOURCE_DIR}/bridge/fixtures/exec_stall.c)
set_tests_properties(bridge_e2e.stuck PROPERTIES ENVIRONMENT
                     "QUELLMOTH_EXE=$<TARGET_FILE:quellmoth>;QUELLMOTH_EXEC_STALL=$<TARGET_FILE:exec_stall>")
