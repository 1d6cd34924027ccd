# The faces every window draws with are compiled into the application, so a window looks the same,
# and its texts fit their controls the same, whichever fonts a machine has installed and whichever of
# them fontconfig would pick for "sans-serif" or "Times". They come from Debian's DejaVu packages
# (scripts/setup installs them); no font file is kept in the repository.
#
# Sets WENDRAKE_FONTS_QRC: a resource file, generated in the build folder, that lists the faces
# under :/fonts/.
set(WENDRAKE_FONT_DIRS /usr/share/fonts/truetype/dejavu CACHE STRING
    "Folders searched for the DejaVu faces compiled into the application")
# Both families whole, so no style a window asks for is synthesised differently from one machine's
# Qt to another's.
set(WENDRAKE_FONT_FILES
    DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSans-Oblique.ttf DejaVuSans-BoldOblique.ttf
    DejaVuSerif.ttf DejaVuSerif-Bold.ttf DejaVuSerif-Italic.ttf DejaVuSerif-BoldItalic.ttf)

set(entries "")
foreach(name ${WENDRAKE_FONT_FILES})
  string(MAKE_C_IDENTIFIER "WENDRAKE_FONT_${name}" var)
  find_file(${var} ${name} PATHS ${WENDRAKE_FONT_DIRS} NO_DEFAULT_PATH)
  if(NOT ${var})
    message(FATAL_ERROR "The font ${name} was not found in ${WENDRAKE_FONT_DIRS}: install the Debian packages "
                        "fonts-dejavu-core and fonts-dejavu-extra (scripts/setup does).")
  endif()
  string(APPEND entries "    <file alias=\"fonts/${name}\">${${var}}</file>\n")
endforeach()

set(WENDRAKE_FONTS_QRC ${CMAKE_BINARY_DIR}/generated/fonts.qrc)
file(CONFIGURE OUTPUT ${WENDRAKE_FONTS_QRC} CONTENT
"<!DOCTYPE RCC>
<RCC version=\"1.0\">
  <qresource prefix=\"/\">
${entries}  </qresource>
</RCC>
")
