# folder_library(NAME DEPS...) makes one static library of the folder's sources
# (every .cpp but *_test.cpp and main.cpp), linking only the libraries it may use,
# and one object library of its *_test.cpp files that the single test binary takes in.
# A second test binary per folder (test_NAME) lets work on one folder build and run its
# own tests without compiling the others.
set(GARAGEGEN_TEST_OBJECTS "" CACHE INTERNAL "")

function(folder_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(REMOVE_ITEM sources ${tests} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
  if(tests)
    add_library(${name}_test_objects OBJECT ${tests})
    target_link_libraries(${name}_test_objects PUBLIC ${name} GTest::gtest)
    target_compile_definitions(${name}_test_objects PRIVATE
      GARAGEGEN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      GARAGEGEN_BINARY_DIR="${CMAKE_BINARY_DIR}")
    set(GARAGEGEN_TEST_OBJECTS ${GARAGEGEN_TEST_OBJECTS} ${name}_test_objects CACHE INTERNAL "")
    add_executable(test_${name} EXCLUDE_FROM_ALL)
    target_link_libraries(test_${name} PRIVATE ${name}_test_objects GTest::gtest_main)
  endif()
endfunction()
