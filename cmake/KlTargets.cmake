# Shared helpers for the project's targets: every src folder is one static library whose sources are
# picked up from the folder itself, every test folder one GoogleTest executable.

set(KL_COMMON_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(KL_WARNINGS_AS_ERRORS)
    list(APPEND KL_COMMON_WARNINGS -Werror)
endif()
set(KL_PCH_HEADERS <QString> <QStringList> <QList> <QHash> <QMap> <QVariant> <QObject> <memory> <vector>
    <string> <functional>)
set(KL_WIDGET_PCH_HEADERS ${KL_PCH_HEADERS} <QWidget> <QAction> <QEvent>)

# kl_library(<target> [WIDGETS] DEPS <libs...>) builds the sources of the current folder (and below).
function(kl_library target)
    cmake_parse_arguments(ARG "WIDGETS" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${target} PRIVATE ${KL_COMMON_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    if(ARG_WIDGETS)
        target_precompile_headers(${target} PRIVATE ${KL_WIDGET_PCH_HEADERS})
    else()
        target_precompile_headers(${target} PRIVATE ${KL_PCH_HEADERS})
    endif()
endfunction()

# kl_test(<target> DEPS <libs...>) builds one test executable from the current folder with the shared test main.
function(kl_test target)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_executable(${target} ${sources})
    target_compile_options(${target} PRIVATE ${KL_COMMON_WARNINGS})
    target_link_libraries(${target} PRIVATE kl_testsupport ${ARG_DEPS})
    target_precompile_headers(${target} PRIVATE ${KL_WIDGET_PCH_HEADERS} <gtest/gtest.h>)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES TIMEOUT 1800 ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()

# kl_bench(<target> DEPS <libs...>) builds one Google Benchmark program from the current folder.
function(kl_bench target)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE benchmark::benchmark ${ARG_DEPS})
endfunction()
