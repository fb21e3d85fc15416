# The desktop application under Xvfb: each script starts the real executable.
foreach(script window ipc frames soak orphan folders desktop chrome drop restart)
    add_test(NAME app.${script}
             COMMAND ${QUELLMOTH_WITH_DISPLAY} env QUELLMOTH_EXE=${QUELLMOTH_EXE}
                     bash ${CMAKE_CURRENT_SOURCE_DIR}/app/${script}.sh)
    set_tests_properties(app.${script} PROPERTIES LABELS "e2e;gui" TIMEOUT 180)
endforeach()
# An installation of this build tree, run from its prefix.
add_test(NAME app.install
         COMMAND ${QUELLMOTH_WITH_DISPLAY} env QUELLMOTH_BUILD_DIR=${CMAKE_BINARY_DIR}
                 bash ${CMAKE_CURRENT_SOURCE_DIR}/app/install.sh)
set_tests_properties(app.install PROPERTIES LABELS "e2e;gui" TIMEOUT 180)
