add_test(NAME backend.standin_self_tests COMMAND npm test --silent
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/backend)
set_tests_properties(backend.standin_self_tests PROPERTIES LABELS e2e)
