# Shared build rules: every folder declares its library with
# pelkari_library(), every test executable with pelkari_test().

find_package(Qt5 5.15 REQUIRED COMPONENTS
  Core Gui Widgets Sql Network SerialPort WebSockets WebChannel Bluetooth
  Xml Multimedia PrintSupport Svg Concurrent Test LinguistTools)

# Pictures come from the Tango icon theme (Debian's tango-icon-theme, public
# domain): the folders' .qrc files name them under our resource names and
# rcc reads them from the installed theme; RES/theme.qrc compiles the
# theme's copyright file in beside them. Our own drawings are SVG files,
# which Qt's svg image plugin loads under the same names.
foreach(theme_file /usr/share/icons/Tango/32x32 /usr/share/doc/tango-icon-theme/copyright)
  if(NOT EXISTS ${theme_file})
    message(FATAL_ERROR "The Tango icon theme is missing (${theme_file}): run scripts/deps.sh")
  endif()
endforeach()

# All targets see the same Qt modules, so they share compile definitions
# and the tests can reuse one precompiled header.
add_library(pelkari_qt INTERFACE)
target_link_libraries(pelkari_qt INTERFACE
  Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Sql Qt5::Network Qt5::SerialPort
  Qt5::WebSockets Qt5::WebChannel Qt5::Bluetooth Qt5::Xml Qt5::Multimedia
  Qt5::PrintSupport Qt5::Svg Qt5::Concurrent Qt5::Test)
target_compile_definitions(pelkari_qt INTERFACE
  QT_DEPRECATED_WARNINGS QT_MESSAGELOGCONTEXT)

# Library code is compiled without a forced header, so every file includes
# what it uses. Tests share one precompiled Qt Test header.
add_library(pelkari_test_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/test_pch.cpp)
target_link_libraries(pelkari_test_pch PUBLIC pelkari_qt)
target_precompile_headers(pelkari_test_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/test_pch.h)
set_target_properties(pelkari_test_pch PROPERTIES AUTOMOC OFF)

option(PELKARI_PCH "Use the precompiled Qt Test header in tests" ON)
# Parsing Qt headers dominates the build: a library's sources compile in
# batches that parse them once. Turn off to rebuild single files quickly.
option(PELKARI_UNITY "Compile each library's sources in batches" ON)

function(pelkari_use_test_pch target)
  if(PELKARI_PCH)
    target_precompile_headers(${target} REUSE_FROM pelkari_test_pch)
  endif()
endfunction()

# pelkari_library(<name> [DEPENDS <libs>...] [SOURCES <extra>...] [EXCLUDE <files>...])
# Takes every source, header, form and resource file of the folder.
function(pelkari_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;SOURCES;LIBS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  add_library(${name} STATIC ${sources} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  # Only folders that exist (and come earlier) are linked, so a folder can
  # name its future neighbours before they land.
  set(deps)
  foreach(dep IN LISTS ARG_DEPENDS)
    if(TARGET ${dep})
      list(APPEND deps ${dep})
    endif()
  endforeach()
  target_link_libraries(${name} PUBLIC pelkari_qt ${deps} ${ARG_LIBS})
  if(PELKARI_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()

# pelkari_test(<name> LABEL <folder> SOURCES <files>... [LIBS <libs>...])
# One Qt Test executable registered with CTest under the folder's label.
function(pelkari_test name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE testsupport ${ARG_LIBS})
  pelkari_use_test_pch(${name})
  # A test file includes its own "<file>.moc" and nothing else needs moc:
  # running moc on it directly spares the automatic moc step per test.
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  set(moc_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}_moc)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(base ${source} NAME_WE)
    qt5_generate_moc(${source} ${moc_dir}/${base}.moc TARGET ${name})
    target_sources(${name} PRIVATE ${moc_dir}/${base}.moc)
    set_source_files_properties(${moc_dir}/${base}.moc PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  target_include_directories(${name} PRIVATE ${moc_dir})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # Tests that read or write date-times also carry the "datetime" label: the
  # test command runs them once more in a second time zone.
  set(labels ${ARG_LABEL})
  foreach(source IN LISTS ARG_SOURCES)
    file(READ ${source} text)
    if(text MATCHES "QDateTime|QDate\\(|QTime\\(|TimeSource|FixedClock|StoredTime|TimeZoneScope|issue_date|_date[^a-z]|_at[^a-z]|[Dd]atetime")
      list(APPEND labels datetime)
      break()
    endif()
  endforeach()
  set_tests_properties(${name} PROPERTIES
    LABELS "${labels}"
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PELKARI_SOURCE_DIR=${PROJECT_SOURCE_DIR};PELKARI_BUILD_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# pelkari_folder_tests(LABEL <folder> LIBS <libs>...)
# Every tst_*.cpp of the calling folder becomes one test executable; the
# folder's other sources (fixtures, fakes) are shared by all of them.
function(pelkari_folder_tests)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER helpers EXCLUDE REGEX "/tst_[^/]*\\.cpp$")
  set(libs)
  foreach(lib IN LISTS ARG_LIBS)
    if(TARGET ${lib})
      list(APPEND libs ${lib})
    endif()
  endforeach()
  if(helpers)
    set(support tests_${ARG_LABEL}_support)
    add_library(${support} STATIC ${helpers})
    target_include_directories(${support} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${support} PUBLIC testsupport ${libs})
    pelkari_use_test_pch(${support})
    list(APPEND libs ${support})
  endif()
  foreach(test IN LISTS tests)
    get_filename_component(name ${test} NAME_WE)
    pelkari_test(${ARG_LABEL}_${name} LABEL ${ARG_LABEL} SOURCES ${test} LIBS ${libs} TIMEOUT ${ARG_TIMEOUT})
  endforeach()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/PelkariFuzz.cmake)
