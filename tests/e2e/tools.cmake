# Tools on a user's machine end to end: the web UI's tool operations in a page environment,
# against the stand-in backend and the real bridge agent running the fake tools of tools/fake-bin.
add_test(NAME tools.operations_with_agent
         COMMAND npx vitest run --config vitest.agent.config.ts
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/webui)
set_tests_properties(tools.operations_with_agent PROPERTIES LABELS e2e TIMEOUT 300
                     ENVIRONMENT "QUELLMOTH_EXE=${QUELLMOTH_EXE}")
