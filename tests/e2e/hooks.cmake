# The test hooks are compiled in only where the tests turn them on: a build without them (a
# Release one, as users install) holds none of their names, and runs none of the tests that
# need them (they show as disabled).
set(hooked_programs ${QUELLMOTH_EXE})
if(QUELLMOTH_APP)
    list(APPEND hooked_programs $<TARGET_FILE:quellmoth-app>)
endif()
if(QUELLMOTH_TEST_HOOKS)
    set(hooks_want present)
else()
    set(hooks_want absent)
endif()
add_test(NAME hooks.${hooks_want}
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/hooks/names.sh ${hooks_want} ${hooked_programs})
set_tests_properties(hooks.${hooks_want} PROPERTIES LABELS "e2e;hooks")
if(NOT QUELLMOTH_TEST_HOOKS)
    get_property(e2e_tests DIRECTORY PROPERTY TESTS)
    foreach(test ${e2e_tests})
        if(test MATCHES "^(app|bridge_e2e|supervisor|tools|webui)\\.")
            set_tests_properties(${test} PROPERTIES DISABLED TRUE)
        endif()
    endforeach()
endif()
