# The desktop application under Xvfb: each script starts the real executable.
# The rest of a desktop, of the tests' own: a window to drag files from, a clipboard owner,
# a notification daemon and a file manager on the session bus.
pkg_check_modules(E2E_GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
add_executable(qm_desktop_peer ${CMAKE_CURRENT_SOURCE_DIR}/app/desktop_peer.cpp)
target_link_libraries(qm_desktop_peer PRIVATE PkgConfig::E2E_GTK3)
foreach(script window ipc frames clipboard downloads dialogs soak orphan folders desktop chrome strip drop drop-write restart services granted speech listening)
    add_test(NAME app.${script}
             COMMAND ${QUELLMOTH_WITH_DISPLAY} env QUELLMOTH_EXE=${QUELLMOTH_EXE}
                     QM_DESKTOP_PEER=$<TARGET_FILE:qm_desktop_peer>
                     QUELLMOTH_DEVELOPER_EXTRAS=${QUELLMOTH_DEVELOPER_EXTRAS}
                     bash ${CMAKE_CURRENT_SOURCE_DIR}/app/${script}.sh)
    set_tests_properties(app.${script} PROPERTIES LABELS "e2e;gui" TIMEOUT 300)
endforeach()
# The web UI's markdown worker, as built into webui/dist, in the application's web view.
add_test(NAME app.markdown-worker
         COMMAND ${QUELLMOTH_WITH_DISPLAY} env QUELLMOTH_EXE=${QUELLMOTH_EXE}
                 QUELLMOTH_WEBUI_DIST=${CMAKE_SOURCE_DIR}/webui/dist
                 bash ${CMAKE_CURRENT_SOURCE_DIR}/app/markdown-worker.sh)
set_tests_properties(app.markdown-worker PROPERTIES LABELS "e2e;gui" TIMEOUT 300)
# An installation of this build tree, run from its prefix.
add_test(NAME app.install
         COMMAND ${QUELLMOTH_WITH_DISPLAY} env QUELLMOTH_BUILD_DIR=${CMAKE_BINARY_DIR}
                 bash ${CMAKE_CURRENT_SOURCE_DIR}/app/install.sh)
set_tests_properties(app.install PROPERTIES LABELS "e2e;gui" TIMEOUT 300)
