# The arrows between the product folders, read from their #include lines: each folder names the
# folders it must never include. Run as `cmake -DSOURCE_DIR=<tree> -P CheckLayers.cmake`; every
# include that runs the wrong way is printed as `<file>:<line>: ...`, and the run fails.
#
#   platform      the system seam: nothing above it
#   core          the encoding core: no dialog, no host interface, no adapter, no test host
#   ui            the settings dialog: no adapter, no test host
#   ffvantor      the encoder stand-in: a program of its own, nothing of the plug-ins' code
#   adapters      premiere, aftereffects, desktop: none includes another, nor a test host
#   hostapi       our declarations of the host interfaces: plain declarations, nothing of ours
#   testhosts     the test hosts: of the core only the settings record code, besides the platform
#                 seam and the host interfaces, so that nothing of the plug-in is in a host's
#                 process before it loads the plug-in
#   all of them   nothing of the tests or the benchmarks
#
# An include is resolved as the compiler finds it before it is matched: a quoted one in the
# including file's folder first, then (like an angle-bracket one) from the tree's root, so that
# `./` and `../` pieces cannot hide where it leads.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers.cmake: SOURCE_DIR not given")
endif()

set(product_folders platform core ui ffvantor hostapi premiere aftereffects desktop testhosts)
set(forbidden_platform core ui ffvantor hostapi premiere aftereffects desktop testhosts)
set(forbidden_core ui hostapi premiere aftereffects desktop testhosts ffvantor)
set(forbidden_ui premiere aftereffects desktop testhosts)
set(forbidden_ffvantor core ui hostapi premiere aftereffects desktop testhosts)
set(forbidden_premiere aftereffects desktop testhosts)
set(forbidden_aftereffects premiere desktop testhosts)
set(forbidden_desktop premiere aftereffects testhosts)
set(forbidden_hostapi platform core ui ffvantor premiere aftereffects desktop testhosts)
set(forbidden_testhosts core ui ffvantor premiere aftereffects desktop)
foreach(folder ${product_folders})
  list(APPEND forbidden_${folder} tests bench)
endforeach()

# Files a folder may include although their folder is forbidden to it. The test hosts read and
# write settings records as the hosts store them, with the core's record library (`tvxrecord` in
# core/CMakeLists.txt): its headers and the codec tables they include.
set(allowed_testhosts
  core/model/CodecTables.h
  core/model/ParamsId.h
  core/model/tvxOS.h
  core/model/wxCodecInfo.h
  core/util/TextConversion.h
  core/util/Utf16Buffer.h)

# The lines of a file, one list item each, empty lines kept so that positions are line numbers.
# List separators and the characters that escape or group them become stand-ins first.
function(read_lines file variable)
  file(READ ${file} text)
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\\" "<backslash>" text "${text}")
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# Where an include written in <including_folder> leads, as paths relative to the tree's root: the
# one the compiler takes when it is a file there, else every place inside the tree it could mean.
function(resolve_include including_folder written quoted variable)
  set(places)
  if(IS_ABSOLUTE "${written}")
    cmake_path(IS_PREFIX SOURCE_DIR "${written}" NORMALIZE inside)
    if(inside)
      file(RELATIVE_PATH relative ${SOURCE_DIR} "${written}")
      list(APPEND places "${relative}")
    endif()
  else()
    if(quoted)
      cmake_path(NORMAL_PATH including_folder)
      set(beside "${including_folder}/${written}")
      cmake_path(NORMAL_PATH beside)
      if(NOT beside MATCHES "^\\.\\./" AND EXISTS "${SOURCE_DIR}/${beside}")
        set(${variable} "${beside}" PARENT_SCOPE)
        return()
      endif()
      list(APPEND places "${beside}")
    endif()
    set(from_root "${written}")
    cmake_path(NORMAL_PATH from_root)
    list(APPEND places "${from_root}")
  endif()
  list(FILTER places EXCLUDE REGEX "^\\.\\./|^\\.\\.$")
  list(REMOVE_DUPLICATES places)
  set(${variable} "${places}" PARENT_SCOPE)
endfunction()

set(violations 0)
set(files_read 0)
foreach(folder ${product_folders})
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${folder})
    message(SEND_ERROR "${folder}/: no such folder under ${SOURCE_DIR}")
    continue()
  endif()
  file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.hh ${SOURCE_DIR}/${folder}/*.hpp
    ${SOURCE_DIR}/${folder}/*.inl ${SOURCE_DIR}/${folder}/*.ipp ${SOURCE_DIR}/${folder}/*.c
    ${SOURCE_DIR}/${folder}/*.cc ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.cxx)
  list(SORT sources)
  foreach(source ${sources})
    math(EXPR files_read "${files_read} + 1")
    get_filename_component(source_folder ${source} DIRECTORY)
    read_lines(${SOURCE_DIR}/${source} lines)
    set(line_number 0)
    foreach(line IN LISTS lines)
      math(EXPR line_number "${line_number} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]*)[\">]")
        continue()
      endif()
      set(quoted OFF)
      if(CMAKE_MATCH_1 STREQUAL "\"")
        set(quoted ON)
      endif()
      set(written "${CMAKE_MATCH_2}")
      resolve_include("${source_folder}" "${written}" ${quoted} places)
      foreach(place IN LISTS places)
        string(REGEX MATCH "^[^/]+" top "${place}")
        if(NOT top IN_LIST forbidden_${folder} OR place IN_LIST allowed_${folder})
          continue()
        endif()
        set(spelling "")
        if(NOT written STREQUAL place)
          set(spelling " (written \"${written}\")")
        endif()
        message("${source}:${line_number}: ${folder}/ must not include ${place}${spelling}")
        math(EXPR violations "${violations} + 1")
        break()
      endforeach()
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
