# ca32k_optional_part(<NAME> <description> <package list> <package>...)
#
# A part of the build that needs libraries not every machine has. The cache setting
# CA32K_WITH_<NAME> is AUTO (the default), ON or OFF:
#   AUTO  builds the part where every <package> is found (find_package), and says which it
#         lacks otherwise;
#   ON    builds it, and stops the configuration when a package is missing;
#   OFF   leaves it out without looking for the packages.
# The build files then read CA32K_WITH_<NAME> as ON or OFF (a variable of that name set over
# the cache setting), and the packages' imported targets are there for the part's folder.
# <package list> names the list of Debian packages in scripts/packages/ that brings them.
function(ca32k_optional_part name description package_list)
  ca32k_optional_setting(CA32K_WITH_${name} "${description}" ${package_list} ${ARGN})
  set(CA32K_WITH_${name} ${CA32K_WITH_${name}} PARENT_SCOPE)
endfunction()

# The same for a setting of another name (CA32K_BENCHMARKS).
function(ca32k_optional_setting setting description package_list)
  list(JOIN ARGN " and " needs)
  set(${setting} AUTO CACHE STRING "${description}: ON, OFF or AUTO (on where ${needs} are found)")
  set_property(CACHE ${setting} PROPERTY STRINGS AUTO ON OFF)
  string(TOUPPER "${${setting}}" asked)
  if(asked MATCHES "^(OFF|NO|FALSE|N|0)$")
    message(STATUS "ca32k: ${description} (${setting}): off")
    set(${setting} OFF PARENT_SCOPE)
    return()
  endif()
  if(NOT asked MATCHES "^(AUTO|ON|YES|TRUE|Y|1)$")
    message(FATAL_ERROR "${setting} is ON, OFF or AUTO, not \"${${setting}}\"")
  endif()

  set(missing)
  foreach(package ${ARGN})
    find_package(${package} QUIET)
    if(NOT ${package}_FOUND)
      list(APPEND missing ${package})
    endif()
  endforeach()
  if(NOT missing)
    message(STATUS "ca32k: ${description} (${setting}): on")
    set(${setting} ON PARENT_SCOPE)
  else()
    list(JOIN missing ", " names)
    set(where "The Debian packages in scripts/packages/${package_list} bring what it needs")
    if(asked STREQUAL "AUTO")
      message(WARNING "ca32k: building without ${description}: ${names} not found. ${where}; "
                      "-D${setting}=OFF leaves it out without this warning.")
      set(${setting} OFF PARENT_SCOPE)
    else()
      message(FATAL_ERROR "${setting}=${${setting}} asks for ${description}, but ${names} "
                          "not found. ${where}; -D${setting}=OFF builds without it.")
    endif()
  endif()
endfunction()
