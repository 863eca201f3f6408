# Helpers that turn the folder layout into targets, so adding a source, test or
# benchmark file needs no CMake edit.

set(QUORVANE_SUBSYSTEMS "" CACHE INTERNAL "")

# quorvane_subsystem(<name> <folder> <links...>): a static library from every
# source below <folder>; skipped while the folder holds no source yet.
function(quorvane_subsystem name dir)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h ${CMAKE_SOURCE_DIR}/${dir}/*.qrc)
    list(FILTER sources EXCLUDE REGEX "/src/main\\.cpp$")
    set(cpp ${sources})
    list(FILTER cpp INCLUDE REGEX "\\.cpp$")
    if(NOT cpp)
        return()
    endif()
    set(links)
    foreach(link ${ARGN})
        if(link MATCHES "^quorvane_" AND NOT TARGET ${link})
            continue()
        endif()
        list(APPEND links ${link})
    endforeach()
    add_library(quorvane_${name} STATIC ${sources})
    target_include_directories(quorvane_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(quorvane_${name} PUBLIC ${links})
    set(QUORVANE_SUBSYSTEMS ${QUORVANE_SUBSYSTEMS} ${name} CACHE INTERNAL "")
endfunction()

# tests/common: helpers every test may use (project builders, file helpers),
# built once and linked into every test executable.
function(quorvane_test_common)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/tests/common/*.cpp ${CMAKE_SOURCE_DIR}/tests/common/*.h)
    set(links Qt6::Test Qt6::Widgets)
    foreach(link quorvane_model quorvane_storage)
        if(TARGET ${link})
            list(APPEND links ${link})
        endif()
    endforeach()
    add_library(quorvane_testcommon STATIC ${sources})
    target_include_directories(quorvane_testcommon PUBLIC ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(quorvane_testcommon PUBLIC ${links})
endfunction()

# One Qt Test executable from a test file and its support files, run offscreen
# with the Fusion style by CTest.
function(quorvane_test target test)
    add_executable(${target} ${test} ${ARGN})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${target} PRIVATE quorvane_testcommon Qt6::Test)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_STYLE_OVERRIDE=Fusion"
        TIMEOUT 300)
endfunction()

# tests/<subsystem>/**/tst_*.cpp: one test executable each (named after the
# subsystem and the file, so file names stay unique within a subsystem),
# linked to its subsystem's library, the libraries listed in
# QUORVANE_TEST_LINKS_<name> and that subsystem's tests/<subsystem>/support
# files, which are compiled once into a small library of their own rather
# than once per test. A test's own support files, those of tst_<name>.cpp
# alone, lie in tests/<subsystem>/support/<name>/ and are compiled into that
# test only. tests/layering checks the include layering of src/ and belongs
# to no library.
function(quorvane_tests)
    quorvane_test_common()
    foreach(name ${QUORVANE_SUBSYSTEMS})
        file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/tst_*.cpp)
        file(GLOB support CONFIGURE_DEPENDS
            ${CMAKE_SOURCE_DIR}/tests/${name}/support/*.cpp ${CMAKE_SOURCE_DIR}/tests/${name}/support/*.h)
        set(links quorvane_${name} Qt6::Widgets ${QUORVANE_TEST_LINKS_${name}})
        set(support_cpp ${support})
        list(FILTER support_cpp INCLUDE REGEX "\\.cpp$")
        if(support_cpp)
            add_library(quorvane_${name}_testsupport STATIC ${support})
            target_include_directories(quorvane_${name}_testsupport PUBLIC ${CMAKE_SOURCE_DIR}/tests)
            target_link_libraries(quorvane_${name}_testsupport PUBLIC quorvane_testcommon Qt6::Test ${links})
            set(links quorvane_${name}_testsupport ${links})
        endif()
        foreach(test ${tests})
            get_filename_component(base ${test} NAME_WE)
            string(REGEX REPLACE "^tst_" "" own ${base})
            file(GLOB own CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/support/${own}/*.cpp
                ${CMAKE_SOURCE_DIR}/tests/${name}/support/${own}/*.h)
            quorvane_test(${name}_${base} ${test} ${own})
            target_link_libraries(${name}_${base} PRIVATE ${links})
        endforeach()
    endforeach()
    file(GLOB support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/layering/support/*.cpp
        ${CMAKE_SOURCE_DIR}/tests/layering/support/*.h)
    quorvane_test(layering_tst_layering ${CMAKE_SOURCE_DIR}/tests/layering/tst_layering.cpp ${support})
    target_compile_definitions(layering_tst_layering PRIVATE QUORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}/src")
endfunction()

# benchmarks/<subsystem>/**/bench_*.cpp: built with the rest, never run by
# CTest; each links benchmarks/common, the timing and report helpers.
function(quorvane_benchmarks)
    file(GLOB_RECURSE common CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/benchmarks/common/*.cpp ${CMAKE_SOURCE_DIR}/benchmarks/common/*.h)
    add_library(quorvane_benchcommon STATIC ${common})
    target_include_directories(quorvane_benchcommon PUBLIC ${CMAKE_SOURCE_DIR}/benchmarks)
    target_link_libraries(quorvane_benchcommon PUBLIC Qt6::Core)
    foreach(name ${QUORVANE_SUBSYSTEMS})
        file(GLOB_RECURSE benches CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/benchmarks/${name}/bench_*.cpp)
        foreach(bench ${benches})
            get_filename_component(base ${bench} NAME_WE)
            add_executable(${name}_${base} ${bench})
            target_link_libraries(${name}_${base} PRIVATE quorvane_${name} quorvane_benchcommon)
        endforeach()
    endforeach()
endfunction()
