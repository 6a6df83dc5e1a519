# Installs the build into a scratch DESTDIR and checks what a Linux desktop
# reads besides the program: the AppStream metainfo (valid, naming the
# installed .desktop file) and the two man pages (rendered without warnings).
#   cmake -DBUILD_DIR=<build> -DDEST=<scratch folder> -P DesktopIntegration.cmake
include(${CMAKE_CURRENT_LIST_DIR}/InstallToScratch.cmake)

set(share "${DEST}/usr/share")
set(metainfo "${share}/metainfo/org.quillbox.quillbox.metainfo.xml")
foreach(file "${metainfo}" "${share}/applications/quillbox.desktop"
             "${share}/man/man1/quillbox.1" "${share}/man/man1/quillbox-lookup.1")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

find_program(APPSTREAMCLI appstreamcli REQUIRED)
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --pedantic "${metainfo}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate failed (${status}):\n${output}")
endif()
file(READ "${metainfo}" text)
if(NOT text MATCHES "<launchable type=\"desktop-id\">quillbox.desktop</launchable>")
  message(FATAL_ERROR "the metainfo does not name the installed quillbox.desktop")
endif()

find_program(GROFF groff REQUIRED)
foreach(page quillbox quillbox-lookup)
  execute_process(COMMAND ${GROFF} -man -ww -Tutf8 -P-cbou "${share}/man/man1/${page}.1"
    RESULT_VARIABLE status OUTPUT_VARIABLE rendered ERROR_VARIABLE warnings)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "${page}.1 does not render cleanly (${status}):\n${warnings}")
  endif()
  foreach(section NAME SYNOPSIS DESCRIPTION "EXIT STATUS" FILES)
    if(page STREQUAL "quillbox-lookup" AND section STREQUAL "FILES")
      continue()
    endif()
    if(NOT rendered MATCHES "${section}")
      message(FATAL_ERROR "${page}.1 has no ${section} section")
    endif()
  endforeach()
endforeach()
message(STATUS "metainfo valid, man pages render")
file(REMOVE_RECURSE "${DEST}")
