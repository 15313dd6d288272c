# Writes the help project that qhelpgenerator compiles into the program's help file:
#   cmake -DHELP_DIR=<folder of the pages> -DOUT_DIR=<build folder> -P helpproject.cmake
# The contents follow the list on index.html; every page is in the index under its
# title and its section headings; a page named <number>.html answers that context
# number, index.html the number 0.

file(GLOB pages RELATIVE ${HELP_DIR} ${HELP_DIR}/*.html)
list(SORT pages)
file(MAKE_DIRECTORY ${OUT_DIR})
foreach(f IN LISTS pages)
  configure_file(${HELP_DIR}/${f} ${OUT_DIR}/${f} COPYONLY)
endforeach()
file(GLOB extras RELATIVE ${HELP_DIR} ${HELP_DIR}/*.css ${HELP_DIR}/*.png ${HELP_DIR}/*.txt)
foreach(f IN LISTS extras)
  configure_file(${HELP_DIR}/${f} ${OUT_DIR}/${f} COPYONLY)
endforeach()

function(xml_escape in out)
  string(REPLACE "&" "&amp;" t "${in}")
  string(REPLACE "<" "&lt;" t "${t}")
  string(REPLACE ">" "&gt;" t "${t}")
  string(REPLACE "\"" "&quot;" t "${t}")
  set(${out} "${t}" PARENT_SCOPE)
endfunction()

function(page_title page out)
  file(READ ${HELP_DIR}/${page} html)
  string(REGEX MATCH "<title>([^<]*)</title>" _ "${html}")
  set(title "${CMAKE_MATCH_1}")
  if(title STREQUAL "")
    set(title "${page}")
  endif()
  set(${out} "${title}" PARENT_SCOPE)
endfunction()

# Contents: the home page, then the pages in the order its list gives.
page_title(index.html home)
xml_escape("${home}" home)
set(toc "      <section title=\"${home}\" ref=\"index.html\">\n")
file(READ ${HELP_DIR}/index.html index_html)
string(REGEX MATCHALL "<li><a href=\"[^\"]+\">[^<]*</a>" links "${index_html}")
foreach(link IN LISTS links)
  string(REGEX MATCH "href=\"([^\"]+)\">([^<]*)<" _ "${link}")
  set(ref "${CMAKE_MATCH_1}")
  xml_escape("${CMAKE_MATCH_2}" title)
  string(APPEND toc "        <section title=\"${title}\" ref=\"${ref}\"/>\n")
endforeach()
string(APPEND toc "      </section>\n")

set(keywords "")
foreach(page IN LISTS pages)
  page_title(${page} title)
  xml_escape("${title}" title)
  string(REGEX REPLACE "\\.html$" "" base "${page}")
  set(id "")
  if(base MATCHES "^[0-9]+$")
    set(id " id=\"${base}\"")
  elseif(base STREQUAL "index")
    set(id " id=\"0\"")
  endif()
  string(APPEND keywords "      <keyword name=\"${title}\"${id} ref=\"${page}\"/>\n")
  file(READ ${HELP_DIR}/${page} html)
  string(REGEX MATCHALL "<h2[^>]*>[^<]*</h2>" headings "${html}")
  foreach(h IN LISTS headings)
    string(REGEX REPLACE "<[^>]*>" "" name "${h}")
    string(STRIP "${name}" name)
    if(NOT name STREQUAL "")
      xml_escape("${name}" name)
      string(APPEND keywords "      <keyword name=\"${name}\" ref=\"${page}\"/>\n")
    endif()
  endforeach()
endforeach()

set(files "")
foreach(f IN LISTS pages extras)
  string(APPEND files "      <file>${f}</file>\n")
endforeach()

file(WRITE ${OUT_DIR}/Quilla.qhp.new
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<QtHelpProject version=\"1.0\">
  <namespace>vexa.planningboard.help</namespace>
  <virtualFolder>help</virtualFolder>
  <filterSection>
    <toc>
${toc}    </toc>
    <keywords>
${keywords}    </keywords>
    <files>
${files}    </files>
  </filterSection>
</QtHelpProject>
")
file(COPY_FILE ${OUT_DIR}/Quilla.qhp.new ${OUT_DIR}/Quilla.qhp ONLY_IF_DIFFERENT)
file(REMOVE ${OUT_DIR}/Quilla.qhp.new)
