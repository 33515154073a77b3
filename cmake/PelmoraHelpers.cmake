# Warnings for the project's own targets only; third-party headers come in as system headers.
function(pelmora_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(PELMORA_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# pelmora_add_library(NAME <target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
function(pelmora_add_library)
    cmake_parse_arguments(ARG "" "NAME" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
    target_include_directories(${ARG_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    pelmora_warnings(${ARG_NAME})
endfunction()

# pelmora_add_test(NAME tst_<class> LABEL <folder> SOURCES ... LIBS ... [RESOURCE_LOCK name])
# Every test runs offscreen; the label (the source folder) lets a configuration run one folder's tests.
# RESOURCE_LOCK keeps tests that share one resource (a single Xvfb display) from running together.
function(pelmora_add_test)
    cmake_parse_arguments(ARG "" "NAME;LABEL;RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PRIVATE Qt6::Test ${ARG_LIBS})
    # The checkout, for tests that read its sample files; tests write only into temporary folders.
    target_compile_definitions(${ARG_NAME} PRIVATE PELMORA_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
    # Fixture helpers every test folder shares.
    target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    pelmora_warnings(${ARG_NAME})
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
    set_tests_properties(${ARG_NAME} PROPERTIES
        LABELS "${ARG_LABEL}"
        TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu")
    if(ARG_RESOURCE_LOCK)
        set_tests_properties(${ARG_NAME} PROPERTIES RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
    endif()
    # One build target per folder, so a configuration can build just that folder's tests.
    if(NOT TARGET tests_${ARG_LABEL})
        add_custom_target(tests_${ARG_LABEL})
    endif()
    add_dependencies(tests_${ARG_LABEL} ${ARG_NAME})
endfunction()

# pelmora_add_benchmark(NAME bench_<what> SOURCES ... LIBS ...): built, never registered with ctest.
function(pelmora_add_benchmark)
    cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
    if(NOT PELMORA_BUILD_BENCHMARKS OR NOT benchmark_FOUND)
        return()
    endif()
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PRIVATE benchmark::benchmark ${ARG_LIBS})
    pelmora_warnings(${ARG_NAME})
endfunction()

# The programs' folder of this build: the programs and the data files they read beside them
# (config.cfg, deployment.ini), ready to run from there.
set(PELMORA_PROGRAMS_DIR ${CMAKE_BINARY_DIR}/programs)

# pelmora_install_program(<target>): copies the program into the programs' folder after every
# build of it; the target programs_folder (top-level CMakeLists.txt) builds every such program.
function(pelmora_install_program target)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PELMORA_PROGRAMS_DIR}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> ${PELMORA_PROGRAMS_DIR}/
        VERBATIM)
    set_property(GLOBAL APPEND PROPERTY PELMORA_PROGRAMS ${target})
endfunction()

# pelmora_programs_folder(FILES <file>...): the target programs_folder puts the data files into
# the programs' folder and depends on every program installed there. A data file is copied again
# only when its source changes, so what a program wrote into its copy (the test mode in
# config.cfg) stays across builds.
function(pelmora_programs_folder)
    cmake_parse_arguments(ARG "" "" "FILES" ${ARGN})
    set(copies)
    foreach(file IN LISTS ARG_FILES)
        get_filename_component(name ${file} NAME)
        set(copy ${PELMORA_PROGRAMS_DIR}/${name})
        add_custom_command(OUTPUT ${copy}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${PELMORA_PROGRAMS_DIR}
            COMMAND ${CMAKE_COMMAND} -E copy ${file} ${copy}
            DEPENDS ${file}
            VERBATIM)
        list(APPEND copies ${copy})
    endforeach()
    add_custom_target(programs_folder ALL DEPENDS ${copies})
    get_property(programs GLOBAL PROPERTY PELMORA_PROGRAMS)
    if(programs)
        add_dependencies(programs_folder ${programs})
    endif()
endfunction()

# pelmora_webengine_test(<test>): a test that creates a web view. Under the sanitizers WebEngine's
# own library mismatches new and delete and, like fontconfig, leaks at exit: only such tests
# allow for that, every other test keeps the full checks.
function(pelmora_webengine_test test)
    if(PELMORA_SANITIZE)
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
            "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:new_delete_type_mismatch=0"
            "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/webengine-lsan.supp:print_suppressions=0")
    endif()
endfunction()
