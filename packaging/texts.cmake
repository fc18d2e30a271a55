# The disk's name, summary and description, written once in its folder
# (assets/disk/disk.txt: VARTOK_NAME, VARTOK_SUMMARY, VARTOK_DESCRIPTION in
# the top-level CMakeLists.txt), in each file that carries them, escaped for
# its format: the desktop entry's Name and Comment, the AppStream <name>,
# <summary> and first paragraph, the manual page's NAME line and first
# paragraph, and the Debian package's Description field.
# Both are running text: runs of white space (line ends included) count as
# one space, and none is kept at either end.
#
# Run as a script it writes the three files and the Debian field (into a file
# named "description") for a summary and description of one's own, which is
# how tests/package/check.sh tries awkward ones:
#   cmake -DVARTOK_NAME=... -DVARTOK_SUMMARY=... -DVARTOK_DESCRIPTION=... -DVARTOK_DESKTOP_ID=...
#         -DPROJECT_VERSION=... -DVARTOK_RELEASE_DATE=... -DOUT=folder -P packaging/texts.cmake

function(vartok_running_text out text)
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
  string(STRIP "${text}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A desktop entry's string value; with the white space gone to single spaces
# inside, only the backslash needs its escape.
function(vartok_desktop_text out text)
  vartok_running_text(text "${text}")
  string(REPLACE "\\" "\\\\" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# XML character data.
function(vartok_xml_text out text)
  vartok_running_text(text "${text}")
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# HTML text or an attribute's value in double quotes.
function(vartok_html_text out text)
  vartok_xml_text(text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# One roff text line: the backslash as \e, hyphens as \- as the rest of the
# manual page writes them, and a leading control character (a dot or an
# apostrophe) made plain text by \& before it.
function(vartok_roff_text out text)
  vartok_running_text(text "${text}")
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  if(text MATCHES "^[.']")
    string(PREPEND text "\\&")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A Debian Description field's two parts: the summary, its first line, and
# the extended description under it, wrapped at spaces into lines of at most
# 78 characters (a longer word keeps a line of its own), which go each after
# the one space that marks a continuation line (CPack puts it there). A line
# of a lone '.' would read as an empty line, so such a word stays with the
# word before it (or, leading, the word after it).
function(vartok_debian_description summary_out extended_out summary description)
  vartok_running_text(summary "${summary}")
  vartok_running_text(rest "${description}")
  set(field "")
  set(width 78)
  set(line "")
  while(NOT rest STREQUAL "")
    string(REGEX MATCH "^(\\. )*[^ ]+( \\.( |$))*" word "${rest}")
    string(LENGTH "${word}" taken)
    string(SUBSTRING "${rest}" ${taken} -1 rest)
    string(STRIP "${word}" word)
    string(STRIP "${rest}" rest)
    string(LENGTH "${line} ${word}" length)
    if(line STREQUAL "")
      set(line "${word}")
    elseif(length GREATER width)
      string(APPEND field "${line}\n")
      set(line "${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endwhile()
  if(NOT line STREQUAL "")
    string(APPEND field "${line}")
  endif()
  set(${summary_out} "${summary}" PARENT_SCOPE)
  set(${extended_out} "${field}" PARENT_SCOPE)
endfunction()

# Configures, from the templates in the folder `templates` into the folder
# `out`: <desktop id>.desktop, <desktop id>.metainfo.xml and vartok.6.
function(vartok_configure_texts templates out)
  vartok_desktop_text(VARTOK_NAME_DESKTOP "${VARTOK_NAME}")
  vartok_xml_text(VARTOK_NAME_XML "${VARTOK_NAME}")
  vartok_desktop_text(VARTOK_SUMMARY_DESKTOP "${VARTOK_SUMMARY}")
  vartok_xml_text(VARTOK_SUMMARY_XML "${VARTOK_SUMMARY}")
  vartok_xml_text(VARTOK_DESCRIPTION_XML "${VARTOK_DESCRIPTION}")
  vartok_roff_text(VARTOK_SUMMARY_ROFF "${VARTOK_SUMMARY}")
  vartok_roff_text(VARTOK_DESCRIPTION_ROFF "${VARTOK_DESCRIPTION}")
  configure_file(${templates}/${VARTOK_DESKTOP_ID}.desktop.in ${out}/${VARTOK_DESKTOP_ID}.desktop @ONLY)
  configure_file(${templates}/${VARTOK_DESKTOP_ID}.metainfo.xml.in ${out}/${VARTOK_DESKTOP_ID}.metainfo.xml @ONLY)
  configure_file(${templates}/vartok.6.in ${out}/vartok.6 @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(name VARTOK_NAME VARTOK_SUMMARY VARTOK_DESCRIPTION VARTOK_DESKTOP_ID PROJECT_VERSION VARTOK_RELEASE_DATE OUT)
    if(NOT DEFINED ${name})
      message(FATAL_ERROR "texts.cmake: -D${name}=... is missing")
    endif()
  endforeach()
  vartok_configure_texts(${CMAKE_CURRENT_LIST_DIR}/../app ${OUT})
  vartok_debian_description(summary extended "${VARTOK_SUMMARY}" "${VARTOK_DESCRIPTION}")
  string(REPLACE "\n" "\n " extended "${extended}")
  file(WRITE ${OUT}/description "${summary}\n ${extended}\n")
endif()
