# Turns a text file (a page script) into a C++ source holding it as a string constant, so page
# scripts are edited as .js files and never as escaped strings in C++.
#   cmake -DINPUT=x.js -DOUTPUT=x.cpp -DNAME=kSymbol -P embed_text.cmake
file(READ ${INPUT} content)
string(FIND "${content}" ")qm_embed\"" clash)
if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${INPUT} holds the raw-string delimiter")
endif()
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; edit that file.\nextern const char ${NAME}[];\nconst char ${NAME}[] = R\"qm_embed(${content})qm_embed\";\n")
