# cmake -DTREE=<build tree> -DSOURCE=<source top> -DFOLDERS=<src|tests;...>
#       -DCLANG=<clang++> -DOUT=<file> -P ClangSyntax.cmake
#
# Writes one shell line per source of the tree's compile_commands.json that
# lies in one of the source top's folders: the tree's own command for it, run
# by clang with -fsyntax-only. GCC takes some constructs C++17 does not allow
# (a structured binding captured by a lambda); clang refuses them, so the
# check keeps the sources C++17 for both compilers. Generated sources (moc)
# are left out: they are Qt's, not ours. Warnings are left to the build's
# own compiler: this check is about what compiles.
file(READ "${TREE}/compile_commands.json" json)
string(JSON count LENGTH "${json}")
string(REPLACE ";" "|" folders "${FOLDERS}")
set(lines "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    string(JSON file GET "${json}" ${i} file)
    if(NOT file MATCHES "^${SOURCE}/(${folders})/")
        continue()
    endif()
    string(JSON dir GET "${json}" ${i} directory)
    string(JSON command GET "${json}" ${i} command)
    # The command starts with the compiler; the rest is shell-quoted as the
    # build ran it. (A REGEX REPLACE anchored with ^ would strip every word:
    # CMake anchors each repeated match anew.)
    string(FIND "${command}" " " space)
    math(EXPR rest "${space} + 1")
    string(SUBSTRING "${command}" ${rest} -1 arguments)
    string(APPEND lines "cd '${dir}' && '${CLANG}' -fsyntax-only -w ${arguments}\n")
endforeach()
file(WRITE "${OUT}" "${lines}")
