# zel_library(NAME SOURCES ... [LINK ...]): a static library whose headers are included from the repository root.
function(zel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
endfunction()

# Under CTest every test keeps its temporary files in this folder of the build tree (TMPDIR), which
# tests/CMakeLists.txt empties before the tests and checks after them.
set(ZEL_TEST_TEMP_FOLDER ${PROJECT_BINARY_DIR}/test-temp)

# zel_test(NAME SOURCES ... [LINK ...]): a GoogleTest executable registered with CTest.
function(zel_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gtest_main Threads::Threads)
  if(TARGET zel_test_precompiled_headers)
    # Compiled like the precompiled headers: some libraries' flags bring -pthread, so every test takes it.
    target_compile_options(${name} PRIVATE -pthread)
    target_precompile_headers(${name} REUSE_FROM zel_test_precompiled_headers)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ENVIRONMENT TMPDIR=${ZEL_TEST_TEMP_FOLDER}
    FIXTURES_REQUIRED zel_test_temp_folder)
endfunction()

# zel_add_subfolders(): adds every subfolder of the current folder that has a CMakeLists.txt.
function(zel_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
