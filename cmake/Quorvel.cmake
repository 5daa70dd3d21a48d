# Helpers shared by the subsystem CMakeLists.

# quorvel_library(NAME DEPS...) : a static library from every .cpp in the
# calling folder (tests live under tests/, never beside the sources).
function(quorvel_library name)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    if(ARGN)
      target_link_libraries(${name} PUBLIC ${ARGN})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    if(ARGN)
      target_link_libraries(${name} INTERFACE ${ARGN})
    endif()
  endif()
endfunction()

# quorvel_test(NAME DEPS...) : one GoogleTest program from every *_test.cpp
# in the calling folder; each test case is registered with CTest. The
# tests' cache folder is one of the build's own (QUORVEL_TEST_CACHE_HOME),
# so no test reads or fills the user's cache of imported books; a test
# that imports books there sets a temporary one of its own.
set(QUORVEL_TEST_CACHE_HOME "${CMAKE_BINARY_DIR}/test-cache-home")
function(quorvel_test name)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE QUORVEL_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
                                           QUORVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 ENVIRONMENT "XDG_CACHE_HOME=${QUORVEL_TEST_CACHE_HOME}")
endfunction()
