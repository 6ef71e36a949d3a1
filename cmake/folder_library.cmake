# folder_library(NAME DEPS...) makes one static library of the folder's sources
# (every .cpp but *_test.cpp and main.cpp), linking only the libraries it may use,
# and one object library of its *_test.cpp files that the single test binary takes in.
# A second test binary per folder (test_NAME) lets work on one folder build and run its
# own tests without compiling the others.
#
# Includes are rooted at the repository ("world/voxel_world.h"), but a library does not
# see the whole repository: its include folder is a tree in the build directory holding
# links to its own source folder and to the folders of the folder libraries it links, and
# nothing else. The folders of the libraries those link come with them (PUBLIC), so a
# library sees exactly the folders to its left in the README's table, and a header from
# any other folder is not found.
set(GARAGEGEN_TEST_OBJECTS "" CACHE INTERNAL "")

# The include tree of library name: links to folders (paths relative to the repository).
function(folder_include_tree name)
  set(tree ${CMAKE_BINARY_DIR}/include_trees/${name})
  file(REMOVE_RECURSE ${tree})  # removes the links, never what they point to
  foreach(folder ${ARGN})
    get_filename_component(parent ${tree}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${tree}/${folder} SYMBOLIC)
  endforeach()
endfunction()

function(folder_library name)
  file(RELATIVE_PATH own_folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL PROPERTY GARAGEGEN_FOLDER_OF_${name} ${own_folder})
  set(folders ${own_folder})
  foreach(dependency ${ARGN})
    get_property(folder GLOBAL PROPERTY GARAGEGEN_FOLDER_OF_${dependency})
    if(folder)
      list(APPEND folders ${folder})
    endif()
  endforeach()
  folder_include_tree(${name} ${folders})
  set(tree ${CMAKE_BINARY_DIR}/include_trees/${name})

  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(REMOVE_ITEM sources ${tests} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${tree})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${tree})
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
