# The arrows between the product folders, read from their #include lines: each folder names the
# folders it must never include. Run as `cmake -DSOURCE_DIR=<tree> -P CheckLayers.cmake`; every
# include that runs the wrong way is printed with its file and line, and the run fails.
#
#   platform      the system seam: nothing above it
#   core          the encoding core: no dialog, no host interface, no adapter, no test host
#   ui            the settings dialog: no adapter, no test host
#   ffvantor      the encoder stand-in: a program of its own, nothing of the plug-ins' code
#   adapters      premiere, aftereffects, desktop: none includes another, nor a test host
#   hostapi       our declarations of the host interfaces: plain declarations, nothing of ours

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers.cmake: SOURCE_DIR not given")
endif()

set(forbidden_platform core ui ffvantor hostapi premiere aftereffects desktop testhosts)
set(forbidden_core ui hostapi premiere aftereffects desktop testhosts ffvantor)
set(forbidden_ui premiere aftereffects desktop testhosts)
set(forbidden_ffvantor core ui hostapi premiere aftereffects desktop testhosts)
set(forbidden_premiere aftereffects desktop testhosts)
set(forbidden_aftereffects premiere desktop testhosts)
set(forbidden_desktop premiere aftereffects testhosts)
set(forbidden_hostapi platform core ui ffvantor premiere aftereffects desktop testhosts)

set(violations 0)
set(files_read 0)
foreach(folder platform core ui ffvantor premiere aftereffects desktop hostapi)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${folder})
    message(SEND_ERROR "${folder}/: no such folder under ${SOURCE_DIR}")
    continue()
  endif()
  list(JOIN forbidden_${folder} "|" alternatives)
  file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.hpp ${SOURCE_DIR}/${folder}/*.c
    ${SOURCE_DIR}/${folder}/*.cc ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source ${sources})
    math(EXPR files_read "${files_read} + 1")
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${includes})
      if(line MATCHES "include[ \t]*[\"<]((\\.\\./)*(${alternatives})/[^\">]*)[\">]")
        message(SEND_ERROR "${source}: ${folder}/ must not include ${CMAKE_MATCH_1}")
        math(EXPR violations "${violations} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(files_read EQUAL 0)
  message(FATAL_ERROR "no source file found under ${SOURCE_DIR}")
endif()
if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) run against the layers")
endif()
message(STATUS "${files_read} files follow the layers")
