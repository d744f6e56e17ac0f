# The tests' temporary folder, run by CTest as `cmake -DFOLDER=... -DSTEP=prepare|check -P`: prepare empties it and
# keeps other users out, as a clone in a private home does, so that the tests which run a process as another user
# show that they work from there; check fails when the tests left anything there, naming each entry with up to five
# of its files, and removes it.
if(STEP STREQUAL "prepare")
  file(REMOVE_RECURSE ${FOLDER})
  file(MAKE_DIRECTORY ${FOLDER})
  file(CHMOD ${FOLDER} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  return()
endif()

file(GLOB entries RELATIVE ${FOLDER} LIST_DIRECTORIES true ${FOLDER}/* ${FOLDER}/.*)
list(REMOVE_ITEM entries . ..)
if(NOT entries)
  file(REMOVE_RECURSE ${FOLDER})
  return()
endif()

list(LENGTH entries count)
set(report "the tests left ${count} entries in ${FOLDER}:")
foreach(entry ${entries})
  string(APPEND report "\n  ${entry}")
  file(GLOB_RECURSE files RELATIVE ${FOLDER}/${entry} ${FOLDER}/${entry}/*)
  list(SUBLIST files 0 5 files)
  if(files)
    list(JOIN files " " shown)
    string(APPEND report ": ${shown}")
  endif()
endforeach()
file(REMOVE_RECURSE ${FOLDER})
message(FATAL_ERROR "${report}")
