# Fuzz targets: a parser's entry under libFuzzer, run by CTest for a
# bounded time. The project's compiler may not be clang, so a fuzzer is
# compiled by clang directly from the few plain sources it needs (Qt Core,
# and Qt Xml with XML, Qt Sql with SQL). Without clang's libFuzzer the same entry runs under a seeded
# random driver instead, linked against the folder's library.
find_program(PELKARI_CLANGXX NAMES clang++ clang++-18 clang++-17 clang++-16 clang++-15 clang++-14)
set(PELKARI_HAVE_LIBFUZZER FALSE)
if(PELKARI_CLANGXX)
  execute_process(
    COMMAND ${PELKARI_CLANGXX} -print-file-name=libclang_rt.fuzzer-x86_64.a
    OUTPUT_VARIABLE fuzzer_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT fuzzer_runtime STREQUAL "")
    execute_process(COMMAND ${PELKARI_CLANGXX} -print-resource-dir
      OUTPUT_VARIABLE resource_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(EXISTS ${resource_dir}/lib/linux/libclang_rt.fuzzer-x86_64.a OR EXISTS ${fuzzer_runtime})
      set(PELKARI_HAVE_LIBFUZZER TRUE)
    endif()
  endif()
endif()
# The seeded random driver, and FuzzEntry.h that entries may share.
set(PELKARI_FUZZ_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR}/../tests/support/fuzz)
set(PELKARI_FUZZ_RANDOM_DRIVER ${PELKARI_FUZZ_SUPPORT_DIR}/random_driver.cpp)

# pelkari_fuzzer(<name> LABEL <label> ENTRY <source> CORPUS <dir> [SECONDS <n>] [XML] [JSON] [SQL]
#                SOURCES <plain sources>... INCLUDES <dirs>... LIBS <fallback libs>...)
# JSON readers run without leak checks: Qt 5.15's JSON parser itself loses
# a few bytes on some malformed documents (QJsonDocument::fromJson alone
# shows it).
# Registers the CTest test <label>_<name>_fuzzer; the seed corpus lies
# beside the entry, new finds go to a work corpus in the build folder.
function(pelkari_fuzzer name)
  cmake_parse_arguments(ARG "XML;JSON;SQL" "LABEL;ENTRY;CORPUS;SECONDS" "SOURCES;INCLUDES;LIBS" ${ARGN})
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 20)
  endif()
  set(test ${ARG_LABEL}_${name}_fuzzer)
  set(sources ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_ENTRY} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/core/TimeSource.cpp)
  set(work_corpus ${CMAKE_CURRENT_BINARY_DIR}/${ARG_CORPUS})
  file(MAKE_DIRECTORY ${work_corpus})
  if(PELKARI_HAVE_LIBFUZZER)
    set(fuzzer ${CMAKE_CURRENT_BINARY_DIR}/${name}_fuzz)
    set(qt_modules Qt5::Core)
    if(ARG_XML)
      list(APPEND qt_modules Qt5::Xml)
    endif()
    if(ARG_SQL)
      list(APPEND qt_modules Qt5::Sql)
    endif()
    set(qt_includes)
    set(qt_libraries)
    foreach(module IN LISTS qt_modules)
      get_target_property(module_includes ${module} INTERFACE_INCLUDE_DIRECTORIES)
      list(APPEND qt_includes ${module_includes})
      list(APPEND qt_libraries $<TARGET_FILE:${module}>)
    endforeach()
    list(REMOVE_DUPLICATES qt_includes)
    list(TRANSFORM qt_includes PREPEND "-I")
    set(includes ${ARG_INCLUDES} ${PROJECT_SOURCE_DIR}/core ${PELKARI_FUZZ_SUPPORT_DIR})
    list(TRANSFORM includes PREPEND "-I")
    add_custom_command(OUTPUT ${fuzzer}
      COMMAND ${PELKARI_CLANGXX} -std=c++17 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined
        -fno-sanitize-recover=undefined ${qt_includes} ${includes}
        ${sources} ${qt_libraries} -o ${fuzzer}
      DEPENDS ${sources}
      COMMENT "Building the ${name} fuzzer with libFuzzer"
      VERBATIM)
    add_custom_target(${name}_fuzzer ALL DEPENDS ${fuzzer})
    set(leaks)
    if(ARG_JSON)
      set(leaks -detect_leaks=0)
    endif()
    add_test(NAME ${test}
      COMMAND ${fuzzer} ${work_corpus} ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS}
        -max_total_time=${ARG_SECONDS} -seed=24 -rss_limit_mb=1024 -print_final_stats=1 ${leaks})
    if(ARG_JSON)
      set_tests_properties(${test} PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
    endif()
  else()
    add_executable(${name}_fuzzer ${ARG_ENTRY} ${PELKARI_FUZZ_RANDOM_DRIVER})
    target_link_libraries(${name}_fuzzer PRIVATE ${ARG_LIBS})
    target_include_directories(${name}_fuzzer PRIVATE ${PELKARI_FUZZ_SUPPORT_DIR})
    add_test(NAME ${test}
      COMMAND ${name}_fuzzer -runs=200000 -seed=24 ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS})
  endif()
  set_tests_properties(${test} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 120)
endfunction()
