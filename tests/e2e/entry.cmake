add_test(NAME entry.bridge_version
         COMMAND sh -c "out=$(\"$1\" bridge --version) && [ \"$out\" = d1d7fa9 ]" sh ${QUELLMOTH_EXE})
add_test(NAME entry.non_utf8_argument_exits_101
         COMMAND sh -c "\"$1\" bridge \"$(printf '\\377')\"; [ $? -eq 101 ]" sh ${QUELLMOTH_EXE})
# The executable must not pull in GTK or WebKit: that cost would hit every bridge start.
add_test(NAME entry.no_toolkit_linked
         COMMAND sh -c "! ldd \"$1\" | grep -Ei 'gtk|webkit|glib'" sh ${QUELLMOTH_EXE})
set_tests_properties(entry.bridge_version entry.non_utf8_argument_exits_101
                     entry.no_toolkit_linked PROPERTIES LABELS e2e)
