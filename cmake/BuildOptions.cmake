# Checks of the server build options. Each becomes a C++ string literal and a part of the URLs the
# launcher opens, so only a plain dotted IPv4 address and plain host names may pass: a quote or a
# backslash would end or change the literal, a slash or a colon the URL.

# A dotted IPv4 text: four decimal numbers 0 to 255 without leading zeros (which some readers
# take as octal).
function(krl_check_ipv4 variable)
    set(value "${${variable}}")
    set(ok FALSE)
    if(value MATCHES "^[0-9.]+$")
        string(REPLACE "." ";" parts "${value}")
        list(LENGTH parts count)
        if(count EQUAL 4)
            set(ok TRUE)
            foreach(part IN LISTS parts)
                if(NOT part MATCHES "^(0|[1-9][0-9]?[0-9]?)$" OR part GREATER 255)
                    set(ok FALSE)
                endif()
            endforeach()
        endif()
    endif()
    if(NOT ok)
        message(FATAL_ERROR
            "${variable} \"${value}\" is not a dotted IPv4 address such as 203.0.113.7")
    endif()
endfunction()

# A host name: dot-separated labels of letters, digits and inner hyphens, each of 1 to 63
# characters, 253 characters in all.
function(krl_check_host_name variable)
    set(value "${${variable}}")
    string(LENGTH "${value}" length)
    set(label "[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?")
    set(ok FALSE)
    if(length LESS_EQUAL 253 AND value MATCHES "^${label}(\\.${label})*$")
        set(ok TRUE)
        string(REPLACE "." ";" labels "${value}")
        foreach(part IN LISTS labels)
            string(LENGTH "${part}" partLength)
            if(partLength GREATER 63)
                set(ok FALSE)
            endif()
        endforeach()
    endif()
    if(NOT ok)
        message(FATAL_ERROR "${variable} \"${value}\" is not a host name such as www.example.org")
    endif()
endfunction()

krl_check_ipv4(KRL_SERVER_ADDRESS)
krl_check_host_name(KRL_WEBSITE_HOST)
krl_check_host_name(KRL_FORUM_HOST)
string(TOLOWER "${KRL_WEBSITE_HOST}" websiteHost)
string(TOLOWER "${KRL_FORUM_HOST}" forumHost)
if(websiteHost STREQUAL forumHost)
    message(FATAL_ERROR "KRL_WEBSITE_HOST and KRL_FORUM_HOST must name two different hosts, "
                        "both are \"${KRL_WEBSITE_HOST}\"")
endif()
