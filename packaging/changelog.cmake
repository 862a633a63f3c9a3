# SPDX-License-Identifier: MIT
# Writes CHANGELOG.md (INPUT) as a Debian changelog (OUTPUT), the form the
# package's /usr/share/doc/velmora/changelog.gz takes:
#
#   ## VERSION (YYYY-MM-DD)      velmora (VERSION) unstable; urgency=medium
#   - an entry                     * an entry
#     its next line                  its next line
#
# and each release ends with the maintainer's line, dated that day. Other
# lines (the title, prose) are left out.
#   cmake -DINPUT=CHANGELOG.md -DOUTPUT=changelog -DMAINTAINER='NAME <ADDRESS>' -P changelog.cmake

if(NOT INPUT OR NOT OUTPUT OR NOT MAINTAINER)
  message(FATAL_ERROR "usage: cmake -DINPUT=... -DOUTPUT=... -DMAINTAINER=... -P changelog.cmake")
endif()

# "Sun, 20 Dec 2026 00:00:00 +0000" for 2026-12-20 (Zeller's congruence).
function(debian_date year month day out)
  set(y ${year})
  set(m ${month})
  if(m LESS 3)
    math(EXPR m "${m} + 12")
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR k "${y} % 100")
  math(EXPR j "${y} / 100")
  math(EXPR h "(${day} + (13 * (${m} + 1)) / 5 + ${k} + ${k} / 4 + ${j} / 4 + 5 * ${j}) % 7")
  set(days Sat Sun Mon Tue Wed Thu Fri)
  list(GET days ${h} weekday)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  math(EXPR index "${month} - 1")
  list(GET months ${index} month_name)
  math(EXPR day_number "${day}")
  set(${out} "${weekday}, ${day_number} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

file(STRINGS ${INPUT} lines)
set(text "")
set(trailer "")
foreach(line IN LISTS lines)
  if(line MATCHES "^## ([^ ]+) [(]([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])[)]$")
    set(version ${CMAKE_MATCH_1})
    debian_date(${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} date)
    string(APPEND text "${trailer}velmora (${version}) unstable; urgency=medium\n\n")
    set(trailer "\n -- ${MAINTAINER}  ${date}\n\n")
  elseif(line MATCHES "^- (.*)")
    string(APPEND text "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  (.*)" AND NOT trailer STREQUAL "")
    string(APPEND text "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
if(trailer STREQUAL "")
  message(FATAL_ERROR "${INPUT}: no release heading of the form '## VERSION (YYYY-MM-DD)'")
endif()
string(REGEX REPLACE "\n\n$" "\n" trailer "${trailer}")
file(WRITE ${OUTPUT} "${text}${trailer}")
