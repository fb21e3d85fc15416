# The desktop application with its embedded web UI under Xvfb, against the stand-in backend on
# free ports (the bridge agent's follow the API address): a start-up sign-in link signs the
# window in and "Connect PC" starts the real bridge agent.
# The tests' own waits and time limits grow with the machine's load, up to 3 times
# (tests/e2e/slowdown.js); the limits here hold the largest of them and only end a test that
# its own limit did not.
add_test(NAME webui.app_sign_in_and_connect
         COMMAND ${QUELLMOTH_WITH_DISPLAY} env QUELLMOTH_EXE=${QUELLMOTH_EXE}
                 node --test ${CMAKE_CURRENT_LIST_DIR}/webui/app.test.mjs)
set_tests_properties(webui.app_sign_in_and_connect PROPERTIES LABELS "e2e;gui" TIMEOUT 480)
# A session's end in the real application: "Sign out" in the user menu, and a session the
# stand-in revokes; both bring back the sign-in dialog, through which the user signs in again
# (the stand-in on ports of its own).
add_test(NAME webui.app_session
         COMMAND ${QUELLMOTH_WITH_DISPLAY} env QUELLMOTH_EXE=${QUELLMOTH_EXE}
                 node --test ${CMAKE_CURRENT_LIST_DIR}/webui/session.test.mjs)
set_tests_properties(webui.app_session PROPERTIES LABELS "e2e;gui" TIMEOUT 1500)
# The agent's browser: CDP requests from the stand-in, and a standard CDP client through a relay,
# answered through a todo's real native pane (the stand-in on ports of its own, so no lock; one
# application at a time, since each finds its todo by pointer on the shared display).
add_test(NAME webui.agent_browser_cdp
         COMMAND ${QUELLMOTH_WITH_DISPLAY} env QUELLMOTH_EXE=${QUELLMOTH_EXE}
                 node --test --test-concurrency=1 ${CMAKE_CURRENT_LIST_DIR}/agent-browser/)
set_tests_properties(webui.agent_browser_cdp PROPERTIES LABELS "e2e;gui" TIMEOUT 1350)
# The composer: a file dragged from the tests' drag source onto it in the real application is
# uploaded as an attachment (the stand-in on ports of its own).
add_test(NAME webui.composer_drop
         COMMAND ${QUELLMOTH_WITH_DISPLAY} env QUELLMOTH_EXE=${QUELLMOTH_EXE}
                 QM_DESKTOP_PEER=$<TARGET_FILE:qm_desktop_peer>
                 node --test ${CMAKE_CURRENT_LIST_DIR}/composer/)
set_tests_properties(webui.composer_drop PROPERTIES LABELS "e2e;gui" TIMEOUT 620)
# A newcomer's first run: the README's run command itself, on a clean HOME, against the stand-in
# it starts on the fixed loopback ports (hence the lock). Not a "gui" test: the sanitizer pass
# would only run the same build's script again.
add_test(NAME webui.first_run
         COMMAND ${QUELLMOTH_WITH_DISPLAY} env QUELLMOTH_BUILD_DIR=${CMAKE_BINARY_DIR}
                 node --test ${CMAKE_CURRENT_LIST_DIR}/first-run/)
set_tests_properties(webui.first_run PROPERTIES LABELS "e2e" TIMEOUT 300
                     RESOURCE_LOCK quellmoth_loopback_backend_ports)
# The account pages' way in: the sidebar's "Account" menu opens the billing page in the real
# application (the stand-in on ports of its own).
add_test(NAME webui.account_menu
         COMMAND ${QUELLMOTH_WITH_DISPLAY} env QUELLMOTH_EXE=${QUELLMOTH_EXE}
                 node --test ${CMAKE_CURRENT_LIST_DIR}/account/)
set_tests_properties(webui.account_menu PROPERTIES LABELS "e2e;gui" TIMEOUT 200)
# An image block clicked in a todo's chat of the real application opens the file preview inside
# it, and nothing goes to the system browser (the stand-in on ports of its own).
add_test(NAME webui.image_preview
         COMMAND ${QUELLMOTH_WITH_DISPLAY} env QUELLMOTH_EXE=${QUELLMOTH_EXE}
                 node --test ${CMAKE_CURRENT_LIST_DIR}/showblocks/)
set_tests_properties(webui.image_preview PROPERTIES LABELS "e2e;gui" TIMEOUT 360)
# The assistant listens in the real application: the native offline recogniser hears a recorded
# utterance through its test hook and the words reach the stand-in's language model as the
# user's turn (the stand-in on ports of its own).
add_test(NAME webui.app_listening
         COMMAND ${QUELLMOTH_WITH_DISPLAY} env QUELLMOTH_EXE=${QUELLMOTH_EXE}
                 node --test ${CMAKE_CURRENT_LIST_DIR}/listening/)
set_tests_properties(webui.app_listening PROPERTIES LABELS "e2e;gui" TIMEOUT 300)
# Floating windows an agent opens in the real application under a window manager: hostile todo
# targets open nothing, windows are named after their todos (also in the window title), hold the
# todo's live chat or the device's sign-in, and a full pinned grid keeps its preset (the stand-in
# on ports of its own).
add_test(NAME webui.app_windows
         COMMAND ${QUELLMOTH_WITH_DISPLAY} env QUELLMOTH_EXE=${QUELLMOTH_EXE}
                 node --test ${CMAKE_CURRENT_LIST_DIR}/windows/)
set_tests_properties(webui.app_windows PROPERTIES LABELS "e2e;gui" TIMEOUT 300)
# Sending in a todo's chat of the real application after an agent turn streamed into it: each
# sent message stands below the turn, in view above the composer (the stand-in on ports of its
# own).
add_test(NAME webui.chat_send_after_stream
         COMMAND ${QUELLMOTH_WITH_DISPLAY} env QUELLMOTH_EXE=${QUELLMOTH_EXE}
                 node --test ${CMAKE_CURRENT_LIST_DIR}/chat/)
set_tests_properties(webui.chat_send_after_stream PROPERTIES LABELS "e2e;gui" TIMEOUT 300)
