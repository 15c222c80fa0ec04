# Writes a C++ source holding files as byte arrays, for resources compiled
# into a library. Run as a script:
#   cmake -DOUTPUT=<file.cpp> -DHEADER=<include> -DTABLE=<name>
#         -DNAMESPACE=<ns> -DENTRIES=<name=file|...> -P EmbedResources.cmake
# The table is `const TEmbeddedResource TABLE[]` with `TABLECount`, in the
# order given; TEmbeddedResource comes from HEADER.
string(REPLACE "|" ";" ENTRIES "${ENTRIES}")
set(_body "")
set(_table "")
set(_index 0)
foreach(_entry IN LISTS ENTRIES)
  string(FIND "${_entry}" "=" _eq)
  string(SUBSTRING "${_entry}" 0 ${_eq} _name)
  math(EXPR _start "${_eq} + 1")
  string(SUBSTRING "${_entry}" ${_start} -1 _file)
  file(READ "${_file}" _hex HEX)
  string(LENGTH "${_hex}" _length)
  math(EXPR _size "${_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){24})" "\\1\n  " _bytes "${_bytes}")
  string(APPEND _body "const unsigned char Data${_index}[${_size}] = {\n  ${_bytes}};\n")
  string(APPEND _table "    {\"${_name}\", Data${_index}, ${_size}},\n")
  math(EXPR _index "${_index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from the resource images by cmake/EmbedResources.cmake; do not edit.\n"
  "#include \"${HEADER}\"\n\nnamespace ${NAMESPACE} {\n\nnamespace {\n${_body}} // namespace\n\n"
  "const TEmbeddedResource ${TABLE}[] = {\n${_table}};\nconst size_t ${TABLE}Count = ${_index};\n\n"
  "} // namespace ${NAMESPACE}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
