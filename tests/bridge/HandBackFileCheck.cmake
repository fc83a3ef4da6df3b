# The bridge's way of making its hand-back file, under real Wine, against what may lie at the
# name: a link to a file of the player's, a link to nothing, a file, a folder. None is opened or
# followed; a new name gets a file of mode 0600.
# cmake -DCHECK=... -DWORK=... -P HandBackFileCheck.cmake   (WINEPREFIX and DISPLAY from the caller)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/folder")
file(WRITE "${WORK}/players-own" "the player's own\n")
file(WRITE "${WORK}/a-file" "there before\n")
file(CREATE_LINK "${WORK}/players-own" "${WORK}/link" SYMBOLIC)
file(CREATE_LINK "${WORK}/nowhere" "${WORK}/dangling" SYMBOLIC)
execute_process(COMMAND wine "${CHECK}" link dangling a-file folder new
                WORKING_DIRECTORY "${WORK}" OUTPUT_VARIABLE said RESULT_VARIABLE status)
string(REPLACE "\r" "" said "${said}")
set(expected "link=exists\ndangling=exists\na-file=exists\nfolder=exists\nnew=created\n")
if(NOT status EQUAL 0 OR NOT said STREQUAL expected)
    message(FATAL_ERROR "status ${status}, said:\n${said}expected:\n${expected}")
endif()
file(READ "${WORK}/players-own" own)
file(READ "${WORK}/a-file" before)
if(NOT own STREQUAL "the player's own\n" OR NOT before STREQUAL "there before\n"
   OR EXISTS "${WORK}/nowhere")
    message(FATAL_ERROR "a file at a planted name was changed, or a link followed")
endif()
execute_process(COMMAND stat -c %a "${WORK}/new" OUTPUT_VARIABLE mode
                OUTPUT_STRIP_TRAILING_WHITESPACE)
file(READ "${WORK}/new" written)
if(NOT mode STREQUAL "600" OR NOT written STREQUAL "written")
    message(FATAL_ERROR "the new file has mode ${mode} and holds \"${written}\"")
endif()
