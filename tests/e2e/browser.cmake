# The native browser on real WebKitGTK under Xvfb. The profile test runs two processes over one
# HOME, so that cookies and storage are seen to outlive the first.
set(BROWSER_GUI_TEST $<TARGET_FILE:browser_gui_test>)
add_test(NAME browser.gui
         COMMAND ${QUELLMOTH_WITH_DISPLAY} ${BROWSER_GUI_TEST} --gtest_filter=-Gui.Profile*)
add_test(NAME browser.profile_kept_across_runs
         COMMAND ${QUELLMOTH_WITH_DISPLAY} sh -c "\"$1\" --gtest_filter=Gui.ProfileWrite && \"$1\" --gtest_filter=Gui.ProfileRead" sh ${BROWSER_GUI_TEST})
set_tests_properties(browser.gui browser.profile_kept_across_runs PROPERTIES LABELS "e2e;gui" TIMEOUT 300)
add_test(NAME browser.cdp_engine
         COMMAND ${QUELLMOTH_WITH_DISPLAY} $<TARGET_FILE:browser_engine_gui_test>)
set_tests_properties(browser.cdp_engine PROPERTIES LABELS "e2e;gui" TIMEOUT 300)
