# The layering check run on a scratch tree written here: one include of each kind it must catch,
# and a few beside them that it must let pass. Each caught one must be named with its file and
# line, and nothing else. Run as
# `cmake -DCHECK=<CheckLayers.cmake> -DSCRATCH=<folder> -P CheckLayersTest.cmake`.

cmake_minimum_required(VERSION 3.25)

if(NOT CHECK OR NOT SCRATCH)
  message(FATAL_ERROR "CheckLayersTest.cmake: CHECK and SCRATCH must be given")
endif()

file(REMOVE_RECURSE ${SCRATCH})
# Every folder the check reads, each with a file that keeps to the arrows.
foreach(folder platform core ui ffvantor hostapi premiere aftereffects desktop testhosts)
  file(WRITE ${SCRATCH}/${folder}/Plain.h "#pragma once\n#include <string>\n")
endforeach()
# What a quoted include finds beside its file is what the compiler takes.
file(WRITE ${SCRATCH}/ffvantor/boxes/ui/Box.h "#pragma once\n")
file(WRITE ${SCRATCH}/core/util/Quote.h "#pragma once\n")

# One case a row: its name, the file, the include line and what the check must say of it after
# "<file>:<line>: ", or nothing where the include keeps to the arrows.
set(cases
  "test host reaches into the core|testhosts/premiere/Job.cpp|#include \"core/session/CompressionSession.h\"|testhosts/ must not include core/session/CompressionSession.h"
  "test host opens the dialog|testhosts/aftereffects/Options.cpp|#  include <ui/dialog/MyDialog.h>|testhosts/ must not include ui/dialog/MyDialog.h"
  "test host links an adapter|testhosts/common/Loader.cpp|#include \"premiere/ExportSession.h\"|testhosts/ must not include premiere/ExportSession.h"
  "test host uses the settings record|testhosts/common/Record.cpp|#include \"core/model/tvxOS.h\"|"
  "test host uses the text conversions|testhosts/common/Names.cpp|#include \"core/util/TextConversion.h\"|"
  "test host uses the platform seam|testhosts/common/Folder.cpp|#include \"platform/ProgramFolder.h\"|"
  "test host serves the host interface|testhosts/premiere/Suites.cpp|#include \"hostapi/premiere/ExporterSuites.h\"|"
  "core includes a test helper|core/util/Scratch.cpp|#include \"tests/shared/TempFolder.h\"|core/ must not include tests/shared/TempFolder.h"
  "encoder includes a benchmark|ffvantor/pipeline/Stage.cpp|#include <bench/common/BenchStats.h>|ffvantor/ must not include bench/common/BenchStats.h"
  "test host includes a test helper|testhosts/aftereffects/Fixture.h|#include \"tests/shared/ReadFile.h\"|testhosts/ must not include tests/shared/ReadFile.h"
  "./../ from a top-level file|core/Top.cpp|#include \"./../ui/shell/ovPopup.h\"|core/ must not include ui/shell/ovPopup.h (written \"./../ui/shell/ovPopup.h\")"
  "../../ from a nested file|platform/sub/Deep.cpp|#include \"../../core/host/tvxHost.h\"|platform/ must not include core/host/tvxHost.h (written \"../../core/host/tvxHost.h\")"
  "pieces inside the path|premiere/Inside.cpp|#include <premiere/./../aftereffects/Module.h>|premiere/ must not include aftereffects/Module.h (written \"premiere/./../aftereffects/Module.h\")"
  "../ within its own layer|core/session/Near.cpp|#include \"../util/Quote.h\"|"
  "a folder beside the file named like a layer|ffvantor/boxes/Beside.cpp|#include \"ui/Box.h\"|"
  "a path that leaves the tree|hostapi/Outside.h|#include \"../../ui/Far.h\"|"
  "a library's header|testhosts/aftereffects/Queue.cpp|#include <wx/base64.h>|"
)

# Each include goes below a few lines that are not includes, a different number in each file,
# among them an empty line and one with the characters that split or escape CMake lists.
set(expected_count 0)
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 1 file)
  list(GET fields 2 include)
  math(EXPR line "${index} + 4")
  set(text "// ${file}\nint table[2] = {1, 2}; // ; [ \\ ]\n")
  math(EXPR empty_lines "${line} - 3")
  string(REPEAT "\n" ${empty_lines} padding)
  string(APPEND text "${padding}")
  string(APPEND text "${include}\nint after;\n")
  file(WRITE ${SCRATCH}/${file} "${text}")
  math(EXPR index "${index} + 1")
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SCRATCH} -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

set(failures 0)
if(result EQUAL 0)
  message(SEND_ERROR "the check passed a tree that breaks the arrows")
  math(EXPR failures "${failures} + 1")
endif()
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  list(LENGTH fields field_count)
  set(said "")
  if(field_count GREATER 3)
    list(GET fields 3 said)
  endif()
  math(EXPR line "${index} + 4")
  math(EXPR index "${index} + 1")
  if(said)
    math(EXPR expected_count "${expected_count} + 1")
    string(FIND "${output}" "${file}:${line}: ${said}\n" found)
    if(found EQUAL -1)
      message(SEND_ERROR "${name}: expected \"${file}:${line}: ${said}\"")
      math(EXPR failures "${failures} + 1")
    endif()
  else()
    string(FIND "${output}" "${file}:" found)
    if(NOT found EQUAL -1)
      message(SEND_ERROR "${name}: ${file} was named, though it keeps to the arrows")
      math(EXPR failures "${failures} + 1")
    endif()
  endif()
endforeach()
string(FIND "${output}" "${expected_count} include(s) run against the layers" found)
if(found EQUAL -1)
  message(SEND_ERROR "the check did not count ${expected_count} includes against the layers")
  math(EXPR failures "${failures} + 1")
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed; the check said:\n${output}")
endif()
message(STATUS "the check named each of the ${expected_count} includes against the layers")
