# SPDX-License-Identifier: MIT
# The files the .deb holds beside the installed tree, in its unpacked root ROOT: the man pages
# compressed and the same as MAN_PAGES (a list), the copyright file with the terms of LICENSE, and a
# changelog whose entry is this VERSION.
#   cmake -DROOT=... -DMAN_PAGES=... -DLICENSE=... -DVERSION=... -DDOCDIR=... -DMANDIR=...
#         -P CheckDebFiles.cmake
cmake_minimum_required(VERSION 3.21)

set(Failures "")
find_program(Gzip gzip REQUIRED)
# unzipped(<file> <variable>): the text of the gzip file <file>, or "" when it is not one.
function(unzipped File Variable)
  execute_process(COMMAND ${Gzip} -dc "${File}" RESULT_VARIABLE Status OUTPUT_VARIABLE Text)
  if(NOT Status EQUAL 0)
    set(Text "")
  endif()
  set(${Variable} "${Text}" PARENT_SCOPE)
endfunction()

foreach(Page IN LISTS MAN_PAGES)
  get_filename_component(Name "${Page}" NAME)
  set(Man "${ROOT}/usr/${MANDIR}/man1/${Name}")
  file(READ "${Page}" Expected)
  unzipped("${Man}.gz" Packaged)
  if(NOT Packaged STREQUAL Expected)
    string(APPEND Failures "${Man}.gz is not the man page ${Page}, compressed\n")
  endif()
  if(EXISTS "${Man}")
    string(APPEND Failures "the man page is also there uncompressed: ${Man}\n")
  endif()
endforeach()

set(Doc "${ROOT}/usr/${DOCDIR}")
file(READ "${LICENSE}" License)
string(REGEX MATCH "Permission is hereby granted[^\n]*" Terms "${License}")
if(NOT EXISTS "${Doc}/copyright")
  string(APPEND Failures "no ${Doc}/copyright\n")
else()
  file(READ "${Doc}/copyright" Copyright)
  foreach(Line "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
               "License: Expat" " ${Terms}")
    string(FIND "${Copyright}" "${Line}\n" At)
    if(At EQUAL -1)
      string(APPEND Failures "the copyright file lacks the line '${Line}'\n")
    endif()
  endforeach()
endif()

unzipped("${Doc}/changelog.gz" Changelog)
if(NOT Changelog MATCHES "^quorlin \\(${VERSION}\\) ")
  string(APPEND Failures "${Doc}/changelog.gz does not begin with quorlin (${VERSION})\n")
endif()

if(Failures)
  message(FATAL_ERROR "${Failures}")
endif()
