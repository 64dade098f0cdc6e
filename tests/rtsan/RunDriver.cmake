# Runs rtsan_driver in one mode and judges RealtimeSanitizer's reports.
#   -DDRIVER=path -DALLOWED=allowed-locks.txt -DMODE=session|allocation|syscall|lock
#   -DEXPECT_FAILURE=ON    for the canaries: the run must be refused
#
# The sanitizer reports every violation and carries on (halt_on_error=0), so one run shows all
# of them (each distinct stack once). A report is let through only when it is a mutex lock
# taken directly (through juce::CriticalSection) by one of the functions listed in
# allowed-locks.txt, the framework synthesiser's own locks, or the unlock of a lock; any other
# report (an allocation, a system call, another lock, a lock taken deeper inside) fails the run,
# as does a failing driver.
cmake_minimum_required (VERSION 3.22)

find_program (symbolizer NAMES llvm-symbolizer-22 llvm-symbolizer PATHS /usr/lib/llvm-22/bin NO_DEFAULT_PATH)
if (NOT symbolizer)
    find_program (symbolizer NAMES llvm-symbolizer-22 llvm-symbolizer)
endif()

set (ENV{RTSAN_OPTIONS} "halt_on_error=0:suppress_equal_stacks=1:external_symbolizer_path=${symbolizer}")

execute_process (COMMAND "${DRIVER}" "${MODE}"
                 RESULT_VARIABLE exitCode
                 OUTPUT_VARIABLE output
                 ERROR_VARIABLE errors)
message ("${output}")

# The allowed callers, one function name a line (comments start with #).
file (STRINGS "${ALLOWED}" allowedLines)
set (allowedCallers)
foreach (line IN LISTS allowedLines)
    string (STRIP "${line}" line)
    if (line AND NOT line MATCHES "^#")
        list (APPEND allowedCallers "${line}")
    endif()
endforeach()

# One report per "==ERROR: RealtimeSanitizer" line; the stack follows it.
string (REPLACE ";" "\\;" errors "${errors}")
string (REPLACE "\n" ";" errorLines "${errors}")

set (reports 0)
set (refused 0)
set (allowedCount 0)
set (inReport OFF)
set (frames)

macro (judgeReport)
    # A report is let through only as a lock whose caller is an allowed function, or an unlock.
    if (inReport)
        math (EXPR reports "${reports} + 1")
        list (LENGTH frames frameCount)
        set (isAllowedLock OFF)
        if (frameCount GREATER 2)
            list (GET frames 0 frame0)
            list (GET frames 1 caller)
            # juce::CriticalSection's enter and exit may appear as a frame of their own.
            if (caller MATCHES " in juce::CriticalSection::(enter|exit)")
                list (GET frames 2 caller)
            endif()
            string (REPLACE " in void " " in " caller "${caller}") # a template's return type
            if (frame0 MATCHES " in pthread_mutex_unlock ")
                # An unlock at the end of a function is often a tail call, so its report names the
                # caller's caller. Each unlock releases a lock this thread took, and that lock's own
                # report is judged by its caller, so unlocks pass.
                set (isAllowedLock ON)
            elseif (frame0 MATCHES " in pthread_mutex_lock ")
                foreach (allowed IN LISTS allowedCallers)
                    string (FIND "${caller}" " in ${allowed}(" at)
                    if (NOT at EQUAL -1)
                        set (isAllowedLock ON)
                    endif()
                endforeach()
            endif()
        endif()
        if (isAllowedLock)
            math (EXPR allowedCount "${allowedCount} + 1")
        else()
            math (EXPR refused "${refused} + 1")
            message ("${reportText}")
        endif()
    endif()
    set (inReport OFF)
    set (frames)
    set (reportText)
endmacro()

foreach (line IN LISTS errorLines)
    if (line MATCHES "==ERROR: RealtimeSanitizer")
        judgeReport()
        set (inReport ON)
        set (reportText "${line}")
    elseif (inReport)
        if (line MATCHES "^ *#[0-9]+ ")
            list (APPEND frames "${line}")
            string (APPEND reportText "\n${line}")
        elseif (line MATCHES "^SUMMARY: RealtimeSanitizer")
            string (APPEND reportText "\n${line}")
            judgeReport()
        else()
            string (APPEND reportText "\n${line}")
        endif()
    elseif (NOT line STREQUAL "")
        message ("${line}")
    endif()
endforeach()
judgeReport()

message ("RealtimeSanitizer: ${reports} distinct reports, ${allowedCount} let through (synthesiser locks, unlocks), ${refused} refused; driver exit code ${exitCode}")

set (failed OFF)
if (refused GREATER 0 OR NOT exitCode EQUAL 0)
    set (failed ON)
endif()

if (EXPECT_FAILURE)
    if (NOT refused GREATER 0)
        message (FATAL_ERROR "the canary '${MODE}' was not reported")
    endif()
    message ("the canary '${MODE}' was reported, as it must be")
elseif (failed)
    message (FATAL_ERROR "real-time violations on the audio thread (or a failing driver); see above")
endif()
