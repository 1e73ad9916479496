# Checks that the includes between the directories of src/ point one way: a file may
# include the headers of its own directory and of the directories below its own, and
# the program's layers may include run/shared.h (the state and console output that the
# run shares with them, which includes nothing of the program). From the bottom up:
#
#   platform   the kit, the display layers and the services: none of the program
#   geometry   the card metrics and the unit mapping
#   clock      the clock fields and the key wait
#   select     the tables, the name matching and the menus
#   card       the card's elements (the caption reads the driver table)
#   run        the run sequence and main: any of them
#
# Run as: cmake -DSOURCE_DIR=<src> -P layers.cmake
cmake_minimum_required(VERSION 3.25)
set(layers platform geometry clock select card run)
set(allowed_platform platform)
set(allowed_geometry geometry platform)
set(allowed_clock clock geometry platform)
set(allowed_select select platform)
set(allowed_card card select geometry platform)
set(allowed_run run card select clock geometry platform)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
set(wrong "")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" layer "${file}")
  if(NOT layer IN_LIST layers)
    string(APPEND wrong "\n  ${file}: not in any layer")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
    string(REGEX MATCH "^[^/]+" target "${header}")
    if(target IN_LIST allowed_${layer})
      continue()
    endif()
    if(header STREQUAL "run/shared.h" AND NOT layer STREQUAL "platform")
      continue()
    endif()
    string(APPEND wrong "\n  ${file} includes ${header}")
  endforeach()
endforeach()
if(wrong)
  message(FATAL_ERROR "includes against the direction of the layers:${wrong}")
endif()
list(LENGTH files count)
message(STATUS "${count} files of src/ include only what lies below them")
