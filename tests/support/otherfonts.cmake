# Runs a test program as on a machine whose fonts are all unlike the faces built into the
# application: fontconfig is pointed at a folder that holds every font installed here except the
# DejaVu Sans and DejaVu Serif families (the PostScript faces of fonts-urw-base35 where installed,
# DejaVu Sans Mono and the other DejaVu faces anyway), with the system's rules for which face stands
# for "sans-serif" or "Times" but without the user's own.
#   cmake -DPROGRAM=<test program> -DFILTER=<gtest filter> -DFOLDER=<work folder> -P otherfonts.cmake
foreach(var PROGRAM FILTER FOLDER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "otherfonts.cmake needs -D${var}=...")
  endif()
endforeach()

set(fonts ${FOLDER}/fonts)
file(REMOVE_RECURSE ${fonts})
file(MAKE_DIRECTORY ${fonts} ${FOLDER}/cache)
file(GLOB_RECURSE installed LIST_DIRECTORIES false
     /usr/share/fonts/*.ttf /usr/share/fonts/*.otf /usr/share/fonts/*.t1 /usr/share/fonts/*.pfb)
foreach(face ${installed})
  get_filename_component(name ${face} NAME)
  if(name MATCHES "^DejaVu(Sans|Serif)(Condensed)?(-[A-Za-z]+)?\\.ttf$" OR EXISTS ${fonts}/${name})
    continue()
  endif()
  file(CREATE_LINK ${face} ${fonts}/${name} SYMBOLIC)
endforeach()

set(rules "")
file(GLOB system_rules /etc/fonts/conf.d/*.conf)
foreach(rule ${system_rules})
  if(NOT rule MATCHES "/5[01]-[a-z]+\\.conf$")  # 50-user.conf, 51-local.conf
    string(APPEND rules "  <include ignore_missing=\"yes\">${rule}</include>\n")
  endif()
endforeach()
file(WRITE ${FOLDER}/fonts.conf
"<?xml version=\"1.0\"?>
<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">
<fontconfig>
  <dir>${fonts}</dir>
  <cachedir>${FOLDER}/cache</cachedir>
${rules}</fontconfig>
")
set(ENV{FONTCONFIG_FILE} ${FOLDER}/fonts.conf)
set(ENV{QT_QPA_PLATFORM} offscreen)

# Without this the run would prove nothing: the built-in families must not be on offer.
find_program(FC_LIST fc-list)
if(FC_LIST)
  foreach(family "DejaVu Sans" "DejaVu Serif")
    execute_process(COMMAND ${FC_LIST} ${family} OUTPUT_VARIABLE offered)
    if(NOT offered STREQUAL "")
      message(FATAL_ERROR "fontconfig still offers ${family} from ${FOLDER}/fonts.conf:\n${offered}")
    endif()
  endforeach()
endif()

execute_process(COMMAND ${PROGRAM} --gtest_filter=${FILTER} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_filter=${FILTER} failed on the other fonts (${result})")
endif()
