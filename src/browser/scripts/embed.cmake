# Writes OUT, a header holding the page scripts of DIR as string constants, each file's text
# exactly as it stands but for its final line feed:
#   nav_report.js     NAV_REPORT_SCRIPT
#   eval_wrapper.js   EVAL_WRAPPER_HEAD, @REQUEST_ID@, EVAL_WRAPPER_MIDDLE, @EXPRESSION@ and a line
#                     feed, EVAL_WRAPPER_TAIL
#   cmake -DDIR=... -DOUT=... -P embed.cmake
function(read_script file var)
    file(READ ${DIR}/${file} text)
    string(REGEX REPLACE "\n$" "" text "${text}")
    if(text MATCHES "\\)JS\"")
        message(FATAL_ERROR "${file} holds the raw string's end, )JS\"")
    endif()
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

# `text` cut at `marker`: what comes before it into `before`, after it into `after`.
function(cut text marker before after)
    string(FIND "${text}" "${marker}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "eval_wrapper.js has no ${marker}")
    endif()
    string(SUBSTRING "${text}" 0 ${at} head)
    string(LENGTH "${marker}" n)
    math(EXPR rest "${at} + ${n}")
    string(SUBSTRING "${text}" ${rest} -1 tail)
    set(${before} "${head}" PARENT_SCOPE)
    set(${after} "${tail}" PARENT_SCOPE)
endfunction()

read_script(nav_report.js nav)
read_script(eval_wrapper.js wrapper)
cut("${wrapper}" "@REQUEST_ID@" head rest)
cut("${rest}" "@EXPRESSION@\n" middle tail)

set(text "// Built from src/browser/scripts by scripts/embed.cmake: edit those files.\n")
string(APPEND text "#pragma once\n\n#include <string_view>\n\nnamespace quellmoth::browser {\n\n")
foreach(pair "NAV_REPORT_SCRIPT;nav" "EVAL_WRAPPER_HEAD;head" "EVAL_WRAPPER_MIDDLE;middle" "EVAL_WRAPPER_TAIL;tail")
    list(GET pair 0 name)
    list(GET pair 1 var)
    string(APPEND text "inline constexpr std::string_view ${name} = R\"JS(${${var}})JS\";\n")
endforeach()
string(APPEND text "\n}  // namespace quellmoth::browser\n")
file(WRITE ${OUT}.tmp "${text}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
