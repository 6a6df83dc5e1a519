# Installs the build into a scratch DESTDIR and checks that quillbox-lookup
# lands in the same folder as the program, where a user who finds one finds
# the other.
#   cmake -DBUILD_DIR=<build> -DDEST=<scratch folder> -P LookupBesideProgram.cmake
include(${CMAKE_CURRENT_LIST_DIR}/InstallToScratch.cmake)
file(GLOB_RECURSE programs LIST_DIRECTORIES false "${DEST}/*/quillbox")
list(LENGTH programs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one installed quillbox, found: ${programs}")
endif()
get_filename_component(folder "${programs}" DIRECTORY)
if(NOT EXISTS "${folder}/quillbox-lookup")
  message(FATAL_ERROR "quillbox-lookup is not installed beside ${programs}")
endif()
if(NOT folder STREQUAL "${DEST}/usr/bin")
  message(FATAL_ERROR "the programs went to ${folder}, not ${DEST}/usr/bin")
endif()
message(STATUS "quillbox and quillbox-lookup installed in ${folder}")
file(REMOVE_RECURSE "${DEST}")
