# Install step: the desktop entry with Exec naming the installed executable, bin/quellmoth
# leading to it, and the desktop's cache of entries refreshed where the tool is installed.
set(prefix "${CMAKE_INSTALL_PREFIX}")
set(root "$ENV{DESTDIR}${prefix}")
set(exe "${prefix}/bin/quellmoth")

# The Exec value's quoting: reserved characters call for double quotes, inside which a
# backslash, a double quote, a backquote and a dollar sign take a backslash; then the entry's
# own escaping doubles every backslash, and "%" is doubled.
set(quoted "${exe}")
if(quoted MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
    string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" quoted "${quoted}")
    set(quoted "\"${quoted}\"")
endif()
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")

file(READ "${QUELLMOTH_DESKTOP_ENTRY}" entry)
string(REPLACE "\nExec=quellmoth " "\nExec=${quoted} " entry "${entry}")
get_filename_component(name "${QUELLMOTH_DESKTOP_ENTRY}" NAME)
set(target "${root}/share/applications/${name}")
message(STATUS "Installing: ${target}")
file(WRITE "${target}" "${entry}")

message(STATUS "Installing: ${root}/bin/quellmoth")
file(MAKE_DIRECTORY "${root}/bin")
file(CREATE_LINK ../lib/quellmoth/quellmoth "${root}/bin/quellmoth" SYMBOLIC)

find_program(UPDATE_DESKTOP_DATABASE update-desktop-database)
if(UPDATE_DESKTOP_DATABASE AND "$ENV{DESTDIR}" STREQUAL "")
    execute_process(COMMAND "${UPDATE_DESKTOP_DATABASE}" -q "${root}/share/applications")
endif()
