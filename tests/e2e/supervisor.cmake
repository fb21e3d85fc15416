# The application's bridge supervisor driving the real agent against the stand-in backend. The
# driver is the supervisor library with its events on standard output; the account tests it
# builds on are in bridge/ (bridge.cmake runs them).
add_executable(bridge_supervisor_driver ${CMAKE_CURRENT_LIST_DIR}/supervisor/supervisor_driver.cpp)
target_link_libraries(bridge_supervisor_driver PRIVATE quellmoth_bridge_proc)
add_test(NAME supervisor.real_agent
         COMMAND node --test ${CMAKE_CURRENT_LIST_DIR}/supervisor/)
set_tests_properties(supervisor.real_agent PROPERTIES LABELS e2e TIMEOUT 120 ENVIRONMENT
    "QUELLMOTH_EXE=${QUELLMOTH_EXE};QUELLMOTH_SUPERVISOR_DRIVER=$<TARGET_FILE:bridge_supervisor_driver>")

# The same through the real application under Xvfb and its page global.
add_test(NAME supervisor.app_real_agent
         COMMAND ${QUELLMOTH_WITH_DISPLAY} env QUELLMOTH_EXE=${QUELLMOTH_EXE}
                 bash ${CMAKE_CURRENT_LIST_DIR}/supervisor/app.sh)
set_tests_properties(supervisor.app_real_agent PROPERTIES LABELS "e2e;gui" TIMEOUT 180)
