# SPDX-License-Identifier: GPL-3.0-or-later
#
# vellumo_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABEL <label>])
# One Qt Test program per subject, run by CTest on the offscreen platform.
# Fixtures beside the test are found through VELLUMO_TEST_FIXTURES, never the working directory.
function(vellumo_add_test name)
    cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
    if(NOT T_LABEL)
        set(T_LABEL core)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE vellumo-core vellumo-options Qt6::Test ${T_LIBS})
    target_compile_definitions(${name} PRIVATE
        VELLUMO_TEST_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        LABELS "${T_LABEL}"
        TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELLUMO_HOME=${VELLUMO_SOURCE_DATA_DIR}")
endfunction()
