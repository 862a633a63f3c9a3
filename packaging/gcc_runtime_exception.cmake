# SPDX-License-Identifier: MIT
# The text of the GCC Runtime Library Exception for the copyright file,
# taken from the compiler's own package on the building machine: the
# licence forbids changing its words, and the copy the compiler carries is
# the one for the runtime that is linked in.

set(VELMORA_GCC_RUNTIME_EXCEPTION "" CACHE FILEPATH
    "A file holding the GCC Runtime Library Exception's text (empty: the one of the system's libstdc++ package)")

# Sets `out` to the exception's text as lines of a copyright file's
# licence paragraph: each indented by a blank, an empty one as " .".
function(ReadGccRuntimeException out)
  set(candidates ${VELMORA_GCC_RUNTIME_EXCEPTION})
  if(NOT candidates)
    file(GLOB candidates /usr/share/doc/libstdc++*/copyright /usr/share/doc/gcc-*-base/copyright)
  endif()
  set(first "GCC RUNTIME LIBRARY EXCEPTION\n")
  set(last "requirements of the license of GCC.\n")
  foreach(candidate ${candidates})
    file(READ ${candidate} text)
    string(FIND "${text}" "${first}" begin)
    if(begin EQUAL -1)
      continue()
    endif()
    string(SUBSTRING "${text}" ${begin} -1 text)
    string(FIND "${text}" "${last}" end)
    if(end EQUAL -1)
      continue()
    endif()
    string(LENGTH "${last}" last_length)
    math(EXPR length "${end} + ${last_length}")
    string(SUBSTRING "${text}" 0 ${length} text)
    string(REPLACE "\n" "\n " text " ${text}")
    string(REGEX REPLACE " $" "" text "${text}")
    # Each empty line, now a lone blank; twice, as two that follow each
    # other share a line end.
    string(REPLACE "\n \n" "\n .\n" text "${text}")
    string(REPLACE "\n \n" "\n .\n" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${candidate})
    return()
  endforeach()
  message(WARNING "No copy of the GCC Runtime Library Exception found (set "
          "VELMORA_GCC_RUNTIME_EXCEPTION to a file that holds it): the copyright file "
          "only names where it is published.")
  set(${out} " It is published at https://www.gnu.org/licenses/gcc-exception-3.1.html.\n"
      PARENT_SCOPE)
endfunction()
