# Tools on a user's machine end to end: the web UI's tool operations in a page environment,
# against the stand-in backend and the real bridge agent running the fake tools of tools/fake-bin.
add_test(NAME tools.operations_with_agent
         COMMAND npx vitest run --config vitest.agent.config.ts
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/webui)
set_tests_properties(tools.operations_with_agent PROPERTIES LABELS e2e TIMEOUT 300
                     ENVIRONMENT "QUELLMOTH_EXE=${QUELLMOTH_EXE}")
# An install in the browser: the devices view's tool card and the installer window against the
# stand-in, the real agent running the fake installer, the install's answer lost with 503.
add_test(NAME tools.install_in_browser
         COMMAND node --test e2e/with-agent/install.mjs
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/webui)
set_tests_properties(tools.install_in_browser PROPERTIES LABELS e2e TIMEOUT 300
                     ENVIRONMENT "QUELLMOTH_EXE=${QUELLMOTH_EXE}")
# Sign-ins in the browser: the built web UI in headless Chromium against the stand-in, the real
# agent enrolled as one of the user's machines with the fake login tools on its PATH.
add_test(NAME tools.sign_in_in_browser
         COMMAND node --test e2e/with-agent/signin.mjs
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/webui)
set_tests_properties(tools.sign_in_in_browser PROPERTIES LABELS e2e TIMEOUT 300
                     ENVIRONMENT "QUELLMOTH_EXE=${QUELLMOTH_EXE}")
# Starting a sign-in stops every earlier login of the same tool on the machine, so the tests that
# sign in to the fake tools through the catalogue do not run at the same time.
set_tests_properties(tools.operations_with_agent tools.sign_in_in_browser PROPERTIES
                     RESOURCE_LOCK quellmoth_fake_sign_ins)
