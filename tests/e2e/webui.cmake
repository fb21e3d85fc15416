# The desktop application with its embedded web UI under Xvfb, against the stand-in backend on
# the fixed loopback ports the bridge agent uses (hence the resource lock): a start-up sign-in
# link signs the window in and "Connect PC" starts the real bridge agent.
#
# Disabled until the application answers the web UI's commands (get_cli_args, get_env_var,
# bridge_exec, bridge_spawn, bridge_kill); without them the web UI cannot read its start-up
# link or reach the bridge. Enable it together with the command dispatcher.
if(TARGET quellmoth-app AND TARGET quellmoth_webui_assets)
    add_test(NAME webui.app_sign_in_and_connect
             COMMAND ${QUELLMOTH_WITH_DISPLAY} env QUELLMOTH_EXE=${QUELLMOTH_EXE}
                     node --test ${CMAKE_CURRENT_LIST_DIR}/webui/)
    set_tests_properties(webui.app_sign_in_and_connect PROPERTIES LABELS "e2e;gui" TIMEOUT 240
                         RESOURCE_LOCK quellmoth_loopback_backend_ports DISABLED TRUE)
endif()
