# SPDX-License-Identifier: MIT
# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): the time every
# file in the package carries, so that two builds of one tree give the same
# bytes. SOURCE_DATE_EPOCH when it is set; else the time of the source
# tree's last commit; else, for a tree outside git (an unpacked archive),
# the date of the newest release in CHANGELOG.md, at midnight UTC.

# Days since 1970-01-01 of a civil date (the proleptic Gregorian calendar).
function(days_from_civil year month day out)
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
  else()
    math(EXPR month "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

function(velmora_package_time source out)
  execute_process(COMMAND git -C ${source} log -1 --format=%ct
                  OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
    set(${out} ${commit_time} PARENT_SCOPE)
    return()
  endif()
  file(STRINGS ${source}/CHANGELOG.md release
       REGEX "^## [^ ]+ [(][0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9][)]$" LIMIT_COUNT 1)
  if(NOT release MATCHES "[(]([0-9]+)-0*([0-9]+)-0*([0-9]+)[)]")
    message(FATAL_ERROR "${source}/CHANGELOG.md: no release heading to date the package by")
  endif()
  days_from_civil(${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} days)
  math(EXPR seconds "${days} * 86400")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} OR "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  velmora_package_time(${CPACK_VELMORA_SOURCE_DIR} package_time)
  set(ENV{SOURCE_DATE_EPOCH} ${package_time})
endif()
