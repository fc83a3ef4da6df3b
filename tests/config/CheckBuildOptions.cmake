cmake_minimum_required(VERSION 3.25)
# Configures the Qt-free core with each build option value in the table below and checks that
# configure accepts the good ones and refuses the others, naming the option.
# cmake -DSOURCE_DIR=... -DWORK_DIR=... -P CheckBuildOptions.cmake
file(REMOVE_RECURSE "${WORK_DIR}")

# option|value|accepted; the other two options keep good, different values.
set(cases
    "KRL_SERVER_ADDRESS|203.0.113.7|1"
    "KRL_SERVER_ADDRESS|0.0.0.0|1"
    "KRL_SERVER_ADDRESS|255.255.255.255|1"
    "KRL_SERVER_ADDRESS|203.0.113|0"
    "KRL_SERVER_ADDRESS|203.0.113.7.1|0"
    "KRL_SERVER_ADDRESS|256.0.113.7|0"
    "KRL_SERVER_ADDRESS|203.0.113.07|0"
    "KRL_SERVER_ADDRESS|203..113.7|0"
    "KRL_SERVER_ADDRESS|game.example.org|0"
    "KRL_SERVER_ADDRESS|1.2.3.4\" \"|0"
    "KRL_SERVER_ADDRESS| 203.0.113.7|0"
    "KRL_SERVER_ADDRESS||0"
    "KRL_WEBSITE_HOST|www.example.org|1"
    "KRL_WEBSITE_HOST|Web-1.Example.ORG|1"
    "KRL_WEBSITE_HOST|198.51.100.3|1"
    "KRL_WEBSITE_HOST|www.exa\"mple.org|0"
    "KRL_WEBSITE_HOST|www\\example.org|0"
    "KRL_WEBSITE_HOST|-www.example.org|0"
    "KRL_WEBSITE_HOST|www-.example.org|0"
    "KRL_WEBSITE_HOST|www..example.org|0"
    "KRL_WEBSITE_HOST|www.example.org.|0"
    "KRL_WEBSITE_HOST|under_score.org|0"
    "KRL_WEBSITE_HOST|www.example.org/evil|0"
    "KRL_WEBSITE_HOST|www.example.org:8080|0"
    "KRL_WEBSITE_HOST|user@www.example.org|0"
    "KRL_WEBSITE_HOST|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.org|0"
    "KRL_WEBSITE_HOST||0"
    "KRL_FORUM_HOST|forum.example.org|1"
    "KRL_FORUM_HOST|forum example.org|0"
    "KRL_FORUM_HOST|forum.example.org\\x|0"
    "KRL_FORUM_HOST|SITE.example.net|0" # the web site's host, in other letters
)
set(good KRL_SERVER_ADDRESS=203.0.113.9 KRL_WEBSITE_HOST=site.example.net
    KRL_FORUM_HOST=board.example.net)

set(failures "")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 option)
    list(GET fields 1 value)
    list(GET fields 2 accepted)
    set(arguments "")
    foreach(other IN LISTS good)
        if(NOT other MATCHES "^${option}=")
            list(APPEND arguments "-D${other}")
        endif()
    endforeach()
    # One build folder for all cases: the compiler is looked at only once.
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}" -DKRL_CORE_ONLY=ON
                -DKRL_BUILD_TESTS=OFF ${arguments} "-D${option}=${value}"
        RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
    if(accepted AND NOT status EQUAL 0)
        string(APPEND failures "\n${option}=\"${value}\" was refused:\n${errors}")
    elseif(NOT accepted AND status EQUAL 0)
        string(APPEND failures "\n${option}=\"${value}\" was accepted")
    elseif(NOT accepted AND NOT errors MATCHES "${option}")
        string(APPEND failures "\n${option}=\"${value}\" was refused without naming it:\n${errors}")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
