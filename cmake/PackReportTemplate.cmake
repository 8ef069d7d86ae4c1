# Joins the page files of one template folder into the single template file the program reads.
# cmake -DSOURCE_DIR=<folder of <page>.html files> -DOUTPUT=<Base>.vxr -P PackReportTemplate.cmake
# Format: a line "@@vxr 1", then per page a line "@@page <name>" and its HTML, then "@@end".
file(GLOB pages LIST_DIRECTORIES false "${SOURCE_DIR}/*.html")
list(SORT pages)
set(content "@@vxr 1\n")
foreach(page IN LISTS pages)
  get_filename_component(name "${page}" NAME_WE)
  file(READ "${page}" html)
  string(APPEND content "@@page ${name}\n${html}")
  if(NOT html MATCHES "\n$")
    string(APPEND content "\n")
  endif()
endforeach()
string(APPEND content "@@end\n")
# Written beside and renamed, so the program never reads a half-written template.
file(WRITE "${OUTPUT}.part" "${content}")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
