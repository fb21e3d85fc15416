# The bridge agent's account subcommands and the application's bridge supervisor, end to end
# against the stand-in backend (node --test files in bridge/).
set(ACCOUNT_E2E_ENV QUELLMOTH_EXE=${QUELLMOTH_EXE})
if(TARGET quellmoth_bridge_proc)
    add_executable(bridge_supervisor_driver ${CMAKE_CURRENT_LIST_DIR}/bridge/supervisor_driver.cpp)
    target_link_libraries(bridge_supervisor_driver PRIVATE quellmoth_bridge_proc)
    list(APPEND ACCOUNT_E2E_ENV QUELLMOTH_SUPERVISOR_DRIVER=$<TARGET_FILE:bridge_supervisor_driver>)
endif()
add_test(NAME bridge.account_and_supervisor
         COMMAND node --test ${CMAKE_CURRENT_LIST_DIR}/bridge/)
set_tests_properties(bridge.account_and_supervisor PROPERTIES LABELS e2e TIMEOUT 300
                     ENVIRONMENT "${ACCOUNT_E2E_ENV}")
